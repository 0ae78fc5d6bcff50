/*
 * Walks the desktop's windows, nested ones included, and copies handle, rectangle and class name
 * of the first match; without one the handle stays null.
 */
#include "platform/win/view_window_finder.h"

#include "platform/win/platform_view.h"

namespace moxa {

namespace {

struct Search {
    const wchar_t* class_name;
    Found_window found;
};

BOOL CALLBACK visit(HWND window, LPARAM param) {
    auto& search = *reinterpret_cast<Search*>(param);
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    // The view on the left makes this compare characters, not pointers; returning TRUE continues
    // the walk.
    if (std::wstring_view(name) != search.class_name)
        return TRUE;
    search.found.window = window;
    GetWindowRect(window, &search.found.rect);
    search.found.class_name = name;
    return FALSE;
}

} // namespace

Found_window find_view_window() {
    Search search{Platform_view::window_class(), {}};
    EnumChildWindows(GetDesktopWindow(), visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

} // namespace moxa
