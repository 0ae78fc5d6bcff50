/*
 * Connects the per-view session state to the frame and to saving: the defaults fill a new session,
 * `frame_parts` lends its members out for one frame, and `save_model` copies the values out.
 */
#include "formats/common/editor_session.h"

#include <vector>

namespace moxa {

Shown_values default_shown_values() {
    Shown_values values{};
    for (std::uint32_t id = 0; id < values.size(); ++id)
        values[id] = param_default(Value_space::normalized, id);
    return values;
}

// The result holds references and spans into its three arguments and copies nothing, so all of
// them must outlive it.
Editor_frame_parts frame_parts(Editor_session& session, Plug_editor& editor, Task_manager& tasks) {
    return Editor_frame_parts{
        .meter_specs = meter_specs,
        .receiver = session.receiver,
        .values = session.values,
        .meters = session.meters,
        .editor = editor,
        .actions = session.actions,
        .history = session.history,
        .tasks = tasks,
        .gestures = session.gestures,
        .shown = session.shown,
    };
}

// Copies the values, so later edits in the session do not reach a model already made.
Save_model save_model(const Editor_session& session, const Plug_editor* editor) {
    return Save_model{
        .valid = true,
        .tree = &param_tree(),
        .values = std::vector<double>(session.values.begin(), session.values.end()),
        .edit_model = editor ? editor->edit_model() : Edit_model{},
    };
}

} // namespace moxa
