#include "platform/win/platform_dialogs.h"

#include <memory>

#include "platform/win/text_conversion.h"
#include "platform/win/text_input_dialog.h"
#include "platform/win/view_window_finder.h"
#include "platform/win/win32.h"
#include "platform/win/window_messages.h"

#include <shellapi.h>

namespace moxa {

namespace {

// Posted, not sent: the UI thread may be joining this worker, and must never be waited on from here.
void restore_cursor(HWND view) {
    PostMessageW(view, restore_cursor_message, 0, 0);
}

} // namespace

void Platform_dialogs::text_input(std::string title, std::string label,
                                  std::function<void(std::string)> on_done, Task_manager::Actor actor) {
    actor.run_async(
        [title = std::move(title), label = std::move(label), on_done = std::move(on_done), actor] {
            const Found_window view = find_view_window();
            if (!view.window)
                return;
            std::optional<std::string> text = run_text_input_dialog(view.window, title, label);
            if (text)
                actor.run_on_ui([on_done, entered = std::move(*text)] { on_done(entered); });
            restore_cursor(view.window);
        });
}

void Platform_dialogs::open_url(std::string url, Task_manager::Actor actor) {
    actor.run_async([url = std::move(url)] {
        const Found_window view = find_view_window();
        if (!view.window)
            return;
        ShellExecuteW(nullptr, L"open", utf8_to_utf16(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        restore_cursor(view.window);
    });
}

} // namespace moxa
