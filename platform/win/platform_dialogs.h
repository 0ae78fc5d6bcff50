#pragma once
// Services of the operating system that block: a one-line text dialog and opening a web address.

#include <functional>
#include <string>

#include "core/task_manager.h"

namespace moxa {

/// Both run on the worker of the given Task_manager and return at once.
class Platform_dialogs {
public:
    /// A modal dialog over the editor window, coloured by the light or dark setting. on_done runs later on
    /// the UI thread with the entered text (UTF-8) when the user confirms; never on cancel, when no editor
    /// window is open, or when the UI mailbox is full.
    static void text_input(std::string title, std::string label, std::function<void(std::string)> on_done,
                           Task_manager::Actor actor);
    /// Opens the address (UTF-8) with the shell, when an editor window is open.
    static void open_url(std::string url, Task_manager::Actor actor);
};

} // namespace moxa
