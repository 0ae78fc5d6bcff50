// "Enter value" with the real dialog over a real editor window, answered by the messages a user's keys
// would send.

#include "ui/zui/shared_layouts.h"

#include "core/task_manager.h"
#include "platform/win/platform_view.h"
#include "platform/win/text_input_dialog.h"
#include "tests/platform/win/win_test_support.h"
#include "tests/ui/zui/zui_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace zui {
namespace {

using namespace zui::testing;

/// The dialog box this process shows, if any.
HWND find_own_dialog() {
    struct Search {
        DWORD process = GetCurrentProcessId();
        HWND found = nullptr;
    } search;
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            wchar_t name[16] = {};
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process == s.process && GetClassNameW(window, name, 16) && std::wstring(name) == L"#32770" &&
                IsWindowVisible(window)) {
                s.found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring text_of(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

struct Enter_value : ::testing::Test {
    Enter_value() {
        view->attach(host.get());
        world.environment->actor = tasks.actor();
    }
    ~Enter_value() override {
        if (HWND d = find_own_dialog())
            PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
        worker_idle();
    }

    /// Asks for a value of param as the pop-over row does, and waits for the dialog.
    HWND ask(unsigned param) {
        const Frame_context frame = world.frame({316, 240});
        Shared_actions::enter_value(make_action_context(world.environment, frame), param);
        HWND dialog = nullptr;
        EXPECT_TRUE(moxa::test::pump_until([&] {
            dialog = find_own_dialog();
            return dialog && GetDlgItem(dialog, moxa::dialog_edit_id);
        }));
        return dialog;
    }
    /// Waits until the worker has finished every task handed to it so far; its answers are then in the UI
    /// mailbox, not yet run.
    void worker_idle() {
        std::atomic<bool> done{false};
        tasks.actor().run_async([&] { done = true; });
        ASSERT_TRUE(moxa::test::pump_until([&] { return done.load(); }, std::chrono::seconds(20)));
    }

    moxa::test::Desktop_lock desktop;
    moxa::test::Host_window host;
    moxa::Task_manager tasks;
    std::shared_ptr<moxa::View_delegate> delegate = std::make_shared<moxa::View_delegate>(
        moxa::View_size{316, 240}, [](moxa::View_context&) {}, [](const moxa::View_event&) {});
    std::unique_ptr<moxa::Platform_view> view = std::make_unique<moxa::Platform_view>(delegate);
    Test_world world;
};

TEST_F(Enter_value, TheDialogNamesTheParameterAndItsRange) {
    struct Case {
        unsigned param;
        const wchar_t* title;
        const wchar_t* label;
    };
    for (const Case& c : {Case{0, L"Enter value for Enabled", L"From 0.0 to 1.0"},
                          Case{1, L"Enter value for Slam", L"From 0.0 to 100.0"},
                          Case{3, L"Enter value for Drive", L"From 0.0 to 36.0"},
                          Case{4, L"Enter value for Grade", L"From 0.0 to 3.0"}}) {
        HWND dialog = ask(c.param);
        ASSERT_NE(dialog, nullptr) << c.param;
        EXPECT_EQ(text_of(dialog), c.title);
        EXPECT_EQ(text_of(GetDlgItem(dialog, moxa::dialog_label_id)), c.label);
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        worker_idle();
        tasks.run_ui_tasks();
        EXPECT_TRUE(world.take_actions().empty()) << "a cancelled dialog sends nothing";
    }
}

TEST_F(Enter_value, AnAnswerAfterTheViewClosedGoesToTheViewOpenThen) {
    HWND dialog = ask(3);
    ASSERT_NE(dialog, nullptr);
    SetWindowTextW(GetDlgItem(dialog, moxa::dialog_edit_id), L"18 dB");
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    worker_idle();
    // The view that asked goes before the answer is delivered, and another one opens.
    world.environment->edit_context = {};
    moxa::Action_list next_view;
    world.environment->edit_context.actions = &next_view;
    tasks.run_ui_tasks();
    EXPECT_TRUE(world.take_actions().empty()) << "nothing reaches the view that asked";
    EXPECT_EQ(describe(next_view.actions), (std::vector<std::string>{"start 3", "set 3 0.5", "end 3"}));

    // With no view at all the answer goes nowhere.
    dialog = ask(3);
    ASSERT_NE(dialog, nullptr);
    SetWindowTextW(GetDlgItem(dialog, moxa::dialog_edit_id), L"18 dB");
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    worker_idle();
    world.environment->edit_context = {};
    next_view.actions.clear();
    tasks.run_ui_tasks();
    EXPECT_TRUE(next_view.actions.empty());
    EXPECT_TRUE(world.take_actions().empty());
}

} // namespace
} // namespace zui
