#pragma once
// The editor's window as both format adapters make it, with the delegate the window draws through.

#include <memory>

#include "platform/win/platform_view.h"
#include "platform/win/view_delegate.h"
#include "ui/editor/plug_editor.h"

namespace moxa {

/// The adapter keeps both while its window is open and lets the window go first.
struct Editor_window {
    std::shared_ptr<View_delegate> delegate;
    std::unique_ptr<Platform_view> view;
};

/// [UI thread] A hidden window of the given size that draws each frame through `draw` and hands the theme
/// watcher's dark-mode event to the editor, which must outlive the window. Throws what Platform_view throws.
Editor_window make_editor_window(View_size size, View_delegate::Draw_callback draw, Plug_editor& editor);

} // namespace moxa
