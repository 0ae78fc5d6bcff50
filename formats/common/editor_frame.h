#pragma once
// The editor frame that both format adapters run once per display refresh.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "core/edit_history.h"
#include "core/meter_spec.h"
#include "core/task_manager.h"
#include "core/ui_action.h"
#include "platform/win/view_context.h"
#include "ui/editor/plug_editor.h"

namespace moxa {

/// What a format view gives the frame to reach its host.
struct Ui_receiver {
    /// The host's normalized value of a parameter id.
    std::function<double(std::uint32_t id)> value;
    /// Fills one waiting meter update; false when none waits.
    std::function<bool(Set_meter& update)> meter;
    /// Applies one UI action on the host side; it also receives Request_resize, which only a view that
    /// may resize itself acts on.
    std::function<void(const Ui_action& action)> action;
};

/// One meter between frames.
struct Meter_state {
    double value = 0;
    bool fresh = false;     ///< A value arrived in the current frame.
    bool pulse = false;     ///< A pulse meter fired in the current frame.
    bool zero_seen = false; ///< The latest peak of the current frame was exactly 0.
};

/// The parameters whose Action_start the host was given and whose Action_end it was not. A view that
/// closes in the middle of a gesture ends these, so the host's automation never stays latched.
class Open_gestures {
public:
    /// Records the action on its way to the host; false for an Action_end of a parameter with no open
    /// gesture, which must not reach the host.
    bool pass(const Ui_action& action);
    /// Hands an Action_end for every open gesture to the receiver, then forgets them all.
    void end_all(const Ui_receiver& receiver);
    bool empty() const { return _open.empty(); }

private:
    struct Open {
        std::uint32_t id;
        std::uint32_t depth;
    };
    std::vector<Open> _open;
};

/// What the editor was last shown, so that a frame that brings nothing new is not run.
struct Shown_inputs {
    bool valid = false;
    std::vector<double> values;
    std::vector<double> meters;
    Modifier_keys modifiers;
    View_size size;
    double scale = 0;
};

/// Everything the frame reads and changes, owned by the format view.
struct Editor_frame_parts {
    std::span<const Meter_spec> meter_specs;
    const Ui_receiver& receiver;
    std::span<double> values; ///< The normalized values of parameters 0 to 4 as the editor shows them.
    std::span<Meter_state> meters;
    Plug_editor& editor;
    Action_list& actions;
    Edit_history& history;
    Task_manager& tasks;
    Open_gestures& gestures;
    Shown_inputs& shown;
};

/// [UI thread, at the window's frame] Meters in, mailbox, editor frame, edit history, actions out to the
/// host. The editor runs only when something is new (input, values, meters, a mailbox task, the window)
/// or it asks to; it draws in whole when more than moving meters and outlines changed, else only where
/// those are, and nothing when nothing changed.
void run_editor_frame(const Editor_frame_parts& parts, View_context& view);

/// Folds one meter update into its state: a peak keeps the largest value of the frame.
void take_meter_update(const Meter_spec& spec, Meter_state& state, double value);

} // namespace moxa
