#pragma once
// What a format view keeps of its editor from one frame to the next: the same in both formats.

#include <array>

#include "core/edit_history.h"
#include "core/product_params.h"
#include "core/task_manager.h"
#include "core/ui_action.h"
#include "formats/common/editor_frame.h"
#include "ui/editor/plug_editor.h"

namespace moxa {

/// The normalized values of the product's parameters, by id, as the editor shows them.
using Shown_values = std::array<double, product_param_count>;

/// The parameters' defaults: what a view shows before it has read the host's values.
Shown_values default_shown_values();

/// [UI thread] Owned by a format view, which lends the frame its editor and task manager.
struct Editor_session {
    Ui_receiver receiver = {};
    Shown_values values = default_shown_values();
    std::array<Meter_state, 2> meters = {};
    Action_list actions = {};
    Edit_history history = {};
    Open_gestures gestures = {};
    Shown_inputs shown = {};
};

/// Everything run_editor_frame works on: the session with the view's editor and task manager.
Editor_frame_parts frame_parts(Editor_session& session, Plug_editor& editor, Task_manager& tasks);

/// What the editor saves of a view: the values shown and, when there is an editor, its model.
Save_model save_model(const Editor_session& session, const Plug_editor* editor);

} // namespace moxa
