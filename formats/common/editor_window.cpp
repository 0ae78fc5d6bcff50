/*
 * Builds the delegate first and the view on top of it, then returns both.
 */
#include "formats/common/editor_window.h"

#include <utility>

namespace moxa {

Editor_window make_editor_window(View_size size, View_delegate::Draw_callback draw, Plug_editor& editor) {
    // The lambda holds `editor` by reference.
    auto delegate = std::make_shared<View_delegate>(
        size, std::move(draw), [&editor](const View_event& event) { editor.on_dark_mode_changed(event); });
    // Takes its own share of the delegate, which must happen before the move below empties the
    // local pointer.
    auto view = std::make_unique<Platform_view>(delegate);
    return Editor_window{.delegate = std::move(delegate), .view = std::move(view)};
}

} // namespace moxa
