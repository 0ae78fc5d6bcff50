#pragma once
// What the editor asks of the host, collected per frame and carried out by the format adapter afterwards.
// [UI thread] throughout: widgets push during the frame, the adapter reads after it.

#include "core/param_spec.h"
#include "core/pref_value.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <variant>
#include <vector>

namespace moxa {

/// A gesture on the parameter begins.
struct Action_start {
    std::uint32_t id = 0;
};
/// The parameter takes this normalized value.
struct Set_param {
    std::uint32_t id = 0;
    double value = 0.0;
};
/// The gesture on the parameter ends.
struct Action_end {
    std::uint32_t id = 0;
};
/// The editor asks for a new size, in layout units.
struct Request_resize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

/// The alternatives keep their index order: 0 start, 1 set, 2 end, 3 resize.
using Ui_action = std::variant<Action_start, Set_param, Action_end, Request_resize>;

/// Called after each frame with the frame's actions and the current normalized values.
using Action_listener = std::function<void(std::span<const Ui_action>, std::span<const double>)>;

struct Action_list {
    std::vector<Ui_action> actions;
    std::vector<Action_listener> listeners;

    void clear() { actions.clear(); }
    /// Throws std::bad_function_call on an empty listener slot.
    void notify(std::span<const double> values) const;
};

/// The format an editor is shown in; the editor offers its resize grip for codes 0 and 1.
enum class Format_code : std::int32_t { aax = 0, vst3 = 4 };

/// The parameter tree and the number of values a view holds.
struct Load_model {
    const Param_node* tree = nullptr;
    std::size_t value_count = 0;
};

/// A view's values (normalized, in id order) and its editor's model.
struct Save_model {
    bool valid = true;
    const Param_node* tree = nullptr;
    std::vector<double> values;
    Edit_model edit_model;
};

/// The two state callbacks a format view provides.
struct State_adapter {
    std::function<Load_model()> load;
    std::function<Save_model()> save;
};

class Edit_history;

/// What an adapter hands the editor when it shows. It only points into the view and is invalid once the
/// view is gone. A null action list drops every push.
struct Edit_context {
    Action_list* actions = nullptr;
    Format_code format = Format_code::vst3;
    State_adapter* state = nullptr;
    Edit_history* history = nullptr;
};

void push_action(const Edit_context& context, const Ui_action& action);
/// Drops every listener of the context's list (the editor does this when it hides).
void clear_action_listeners(const Edit_context& context);

} // namespace moxa
