#pragma once

#include "ui/zui/color.h"
#include "ui/zui/geometry.h"
#include "ui/zui/palette.h"
#include "ui/zui/requests.h"

#include "core/meter_spec.h"
#include "core/param_spec.h"
#include "core/task_manager.h"
#include "core/ui_action.h"
#include "core/value_rows.h"
#include "platform/win/embedded_fonts.h"
#include "platform/win/pointer_event.h"
#include "platform/win/typeface_registry.h"
#include "platform/win/view_context.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

class SkCanvas;

namespace moxa {
class Local_prefs;
class Edit_history;
} // namespace moxa

namespace zui {

struct Layout_state;

/// The hint text of a parameter id.
using Tooltip_function = std::function<std::string(unsigned)>;

/// What every element of one editor shares; made once per editor object. Elements see it as const, but the
/// layout pass changes `scale` with every window size, and the slot pointers point into the resolver that
/// filled them. [UI thread]
struct Environment {
    Palette palette = {};
    bool dark = false;
    moxa::Edit_context edit_context = {}; // empty (no action list) until the editor is shown
    moxa::Typeface_registry typefaces = moxa::Typeface_registry(moxa::embedded_fonts());
    double scale = 1.0; // layout units per design unit
    Layout_state* layout_state = nullptr;
    moxa::Local_prefs* prefs = nullptr;
    std::vector<moxa::Meter_spec> meter_specs = {};
    Request_slot<Modal_request>* modal_slot = nullptr;
    std::vector<moxa::Param_spec> params = {}; // entry i describes parameter id i
    Request_slot<Popover_request>* popover_slot = nullptr;
    moxa::View_size design_size = {316, 240};
    std::int32_t enable_param = 0;    // the master power parameter
    std::int32_t selector_param = -1; // selects the value row a double click restores; -1: row 0
    moxa::Task_manager::Actor actor = {};
    Tooltip_function tooltip = {};
    Request_slot<Popover_request>* hint_slot = nullptr;
    const moxa::Value_rows* value_rows = nullptr;
};

/// What the elements of one frame tell of their looks, for a frame that draws only what changed. Only
/// what changes without any input needs telling: a frame with input, new values or a new scheme draws
/// everything anyway. [UI thread]
struct Frame_damage {
    bool all = false;        ///< Everything is to be drawn.
    std::vector<Rect> parts; ///< Layout units: where looks changed, their old and new pixels within.
    bool running = false;    ///< A look changes with time alone: the next frame is wanted.

    void add(const Rect& bounds) { parts.push_back(bounds); }
    void add_all() { all = true; }
    void keep_running() { running = true; }
};

/// What the adapter hands the editor for one frame.
struct Frame_context {
    std::span<const double> values = {}; // normalized, by parameter id
    std::span<const double> meters = {}; // plain, by meter index
    std::int64_t time = 0;               // system time, 100 ns ticks since 1970
    moxa::Frame_input input = {};        // recognisers mark events consumed; the resolver may append cancels
    double wheel_x = 0;
    double wheel_y = 0;
    bool command = false;
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    SkCanvas* canvas = nullptr;     // pixels
    moxa::View_size size = {};      // layout units
    double pixel_scale = 1.0;       // pixels per layout unit
    Frame_damage* damage = nullptr; // null when the frame draws everything anyway
};

/// A snapshot of the Environment and the frame, the argument of every text, colour, enable and icon function.
/// Lives for one call.
struct State_view {
    Palette palette = {};
    bool dark = false;
    std::int32_t format = 0;
    Layout_state* layout_state = nullptr;
    moxa::Local_prefs* prefs = nullptr;
    std::span<const moxa::Meter_spec> meter_specs = {};
    std::span<const double> meters = {};
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    std::span<const moxa::Param_spec> params = {};
    std::span<const double> values = {};
    std::int32_t enable_param = 0;
    std::int32_t selector_param = -1;
    Tooltip_function tooltip = {};
    moxa::Edit_history* history = nullptr;

    Color operator[](Palette_entry e) const { return palette[e]; }
};

State_view make_state_view(const Environment& environment, const Frame_context& frame);

/// The description of parameter `param`; an id outside the list throws std::out_of_range.
const moxa::Param_spec& param_spec_of(const Environment& environment, std::uint32_t param);

/// The argument of every widget action; built just before the call and discarded after it.
struct Action_context {
    moxa::Edit_context edit_context = {};
    Layout_state* layout_state = nullptr;
    moxa::Local_prefs* prefs = nullptr;
    std::span<const moxa::Meter_spec> meter_specs = {};
    std::span<const double> meters = {};
    Request_slot<Modal_request>* modal_slot = nullptr;
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    std::span<const moxa::Param_spec> params = {};
    std::span<const double> values = {}; // normalized, by parameter id
    std::int32_t enable_param = 0;
    std::int32_t selector_param = -1;
    moxa::Task_manager::Actor actor = {};
    Tooltip_function tooltip = {};
    const moxa::Value_rows* value_rows = nullptr;
    /// For actions whose work finishes in a later frame: they reach the editor's state of that moment.
    std::weak_ptr<const Environment> environment = {};

    /// Each sends one gesture: Action_start, Set_param, Action_end per parameter changed.
    void restore_default(unsigned param) const;
    /// Both starts, then both values, then both ends.
    void swap_values(unsigned a, unsigned b) const;
    /// a takes b's value.
    void sync_from(unsigned a, unsigned b) const;
    /// b takes a's value.
    void sync_to(unsigned a, unsigned b) const;
};

Action_context make_action_context(const std::shared_ptr<const Environment>& environment,
                                   const Frame_context& frame);

using Widget_action = std::function<void(const Action_context&)>;

/// A fixed colour, a palette entry that follows the colour scheme, or a function of the state.
using Color_spec = std::variant<Color, Palette_entry, std::function<Color(const State_view&)>>;

Color resolve(const Color_spec& spec, const State_view& state);

/// A text, or a function of the state giving one; asked again whenever the value is needed.
using Text_source = std::variant<std::string, std::function<std::string(const State_view&)>>;

std::string resolve(const Text_source& source, const State_view& state);

using State_predicate = std::function<bool(const State_view&)>;

/// One gesture on a parameter, sent through the context: Action_start, Set_param, Action_end.
void send_gesture(const moxa::Edit_context& context, unsigned param, double normalized);

} // namespace zui
