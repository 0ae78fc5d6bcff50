#pragma once
// Finding an editor window from a thread that was given no reference to it.

#include <string>

#include "platform/win/win32.h"

namespace moxa {

struct Found_window {
    HWND window = nullptr;
    RECT rect{}; ///< Screen coordinates.
    std::wstring class_name;
};

/// The first window of the editor's window class; with several editors open it may be another
/// editor's. [any thread]
Found_window find_view_window();

} // namespace moxa
