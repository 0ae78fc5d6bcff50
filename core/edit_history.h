#pragma once
// Folds each user gesture on parameters into one undo entry, and replays entries as actions.
// [UI thread], called from the view's frame.

#include "core/ui_action.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace moxa {

/// Normalized values before and after one gesture.
struct Param_change {
    std::uint32_t id = 0;
    double before = 0.0;
    double after = 0.0;
};

class Edit_history {
public:
    enum class Request : std::int32_t { undo = 0, redo = 1 };

    /// `values` are the normalized values as they stood before this frame's actions, indexed by id.
    void record_actions(std::span<const Ui_action> actions, std::span<const double> values);
    /// Appends the actions of a pending undo or redo; they are not recorded again.
    void run_request(Action_list& list);

    void begin_change(std::uint32_t id, std::span<const double> values);
    void end_change();

    /// Asks for an undo or redo at the next `run_request`.
    void request(Request what);

    const std::vector<std::vector<Param_change>>& undo_stack() const { return undo_; }
    const std::vector<std::vector<Param_change>>& redo_stack() const { return redo_; }
    bool in_gesture() const { return depth_ > 0; }

private:
    void _set_value(std::uint32_t id, double value);

    Request request_ = Request::undo;
    bool request_pending_ = false;
    /// Present only during a gesture; the vector keeps the order in which parameters were started.
    std::optional<std::vector<Param_change>> open_;
    std::size_t depth_ = 0;
    std::vector<std::vector<Param_change>> undo_;
    std::vector<std::vector<Param_change>> redo_;
};

} // namespace moxa
