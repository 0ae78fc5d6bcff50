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

/// What a text-input task and its instance's teardown share: the teardown ends the dialog and waits
/// until the task lets go of the UI thread, before it joins the worker.
class Dialog_teardown {
public:
    Dialog_teardown() : _done(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Dialog_teardown() {
        if (_done)
            CloseHandle(_done);
    }
    Dialog_teardown(const Dialog_teardown&) = delete;
    Dialog_teardown& operator=(const Dialog_teardown&) = delete;

    /// [UI thread] The dialog's owner is a window of this thread, and the dialog manager sends it
    /// messages as the dialog opens and ends: those are handled while waiting, and nothing else.
    void end_and_wait() {
        ending.request();
        MSG message;
        while (MsgWaitForMultipleObjectsEx(1, &_done, INFINITE, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE) ==
               WAIT_OBJECT_0 + 1)
            PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    /// [worker thread] The task is done with the dialog and with the UI thread.
    void done() { SetEvent(_done); }

    Dialog_ending ending;

private:
    HANDLE _done;
};

} // namespace

void Platform_dialogs::text_input(std::string title, std::string label,
                                  std::function<void(std::string)> on_done, Task_manager::Actor actor) {
    actor.run_async([title = std::move(title), label = std::move(label), on_done = std::move(on_done),
                     actor] {
        auto teardown = std::make_shared<Dialog_teardown>();
        const Task_manager::Shutdown_hook hook = actor.at_shutdown([teardown] { teardown->end_and_wait(); });
        // However the task ends, a teardown waiting for it goes on.
        const struct Done {
            Dialog_teardown& teardown;
            ~Done() { teardown.done(); }
        } done{*teardown};
        // No dialog opens once the instance has begun to go.
        if (!hook)
            return;
        const Found_window view = find_view_window();
        if (!view.window)
            return;
        std::optional<std::string> text = run_text_input_dialog(view.window, title, label, teardown->ending);
        // An answer given as the instance goes is not applied.
        if (text && !teardown->ending.requested())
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
