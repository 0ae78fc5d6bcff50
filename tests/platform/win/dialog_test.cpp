// The text-input dialog on the worker thread, driven by the messages a user's keys would send.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/task_manager.h"
#include "platform/win/platform_dialogs.h"
#include "platform/win/platform_view.h"
#include "platform/win/text_input_dialog.h"
#include "tests/platform/win/theme_registry.h"
#include "tests/platform/win/win_test_support.h"
#include "tests/support/deadline.h"

namespace moxa {
namespace {

// The test body is the UI thread and the dialog runs on the worker of `tasks`. An answer is stored
// in `answer` when `worker_idle` runs the UI tasks, so tests look at it after that call. `view` is
// declared after `host` and `tasks`, so it is destroyed before both.
class Text_input_dialog : public ::testing::Test {
protected:
    void SetUp() override {
        delegate = std::make_shared<View_delegate>(
            View_size{316, 240}, [](View_context&) {}, [](const View_event&) {});
        view = std::make_unique<Platform_view>(delegate);
        // `text_input` is given no window; the attached view is the editor window it finds for
        // itself.
        view->attach(host.get());
    }
    void TearDown() override {
        // Never leave a dialog open: the worker's join would wait for it.
        if (HWND d = find_dialog())
            PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
        // Waits for the cancelled dialog to close, so that it cannot reach into the next test.
        worker_idle();
    }

    void open(const std::string& label = "Value") { open_for(tasks.actor(), label); }
    /// For the instance whose tasks `actor` reaches.
    void open_for(Task_manager::Actor actor, const std::string& label = "Value") {
        Platform_dialogs::text_input(
            title, label, [this](std::string text) { answer = std::move(text); }, actor);
        dialog = nullptr;
        edit = nullptr;
        // Found once it is shown: by then its controls exist and it has been initialised.
        ASSERT_TRUE(test::pump_until([&] {
            dialog = find_dialog();
            edit = dialog ? GetDlgItem(dialog, dialog_edit_id) : nullptr;
            return edit && IsWindowVisible(dialog);
        }));
        ASSERT_NE(edit, nullptr);
    }
    // `#32770` is the system's window class for dialogs. The title is plain ASCII, so widening it
    // byte by byte is enough.
    HWND find_dialog() const {
        return FindWindowW(L"#32770", std::wstring(title.begin(), title.end()).c_str());
    }

    // Expects an empty edit, since it waits until the field holds exactly `text`. The buffer
    // limits that to 255 units.
    void type(const std::wstring& text) {
        for (wchar_t c : text)
            PostMessageW(edit, WM_CHAR, c, 0);
        ASSERT_TRUE(test::pump_until([&] {
            wchar_t now[256] = {};
            GetWindowTextW(edit, now, 256);
            return text == now;
        }));
    }
    // Posted, not sent: a sent key would go straight to the edit's window procedure, past the
    // message loop that turns Enter and Escape into the dialog's OK and Cancel.
    void press(WPARAM key) {
        PostMessageW(edit, WM_KEYDOWN, key, 0);
        PostMessageW(edit, WM_KEYUP, key, 0);
    }
    /// Runs UI frames until every task handed to the worker so far is done and its answer delivered.
    void worker_idle() {
        std::atomic<bool> done{false};
        // A marker queued behind the earlier tasks: once it has run, they have finished. An open
        // dialog occupies the worker, so a test must close it first or this times out.
        tasks.actor().run_async([&] { done = true; });
        ASSERT_TRUE(test::pump_until([&] { return done.load(); }, std::chrono::seconds(20)));
        tasks.run_ui_tasks();
    }
    /// The dialog's client pixel at (x, y) in client coordinates.
    std::uint32_t client_pixel(const test::Screen_pixels& shot, int x, int y) const {
        POINT p{x, y};
        ClientToScreen(dialog, &p);
        RECT r{};
        GetWindowRect(dialog, &r);
        return shot.rgb(p.x - r.left, p.y - r.top);
    }
    RECT client_rect_of(HWND control) const {
        RECT r{};
        GetWindowRect(control, &r);
        // A null source window means screen coordinates; the RECT is passed as its two corner
        // points.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    /// The dialog's picture once `drawn` holds for it, or when the deadline passes: the dialog paints on
    /// the worker's thread, in its own time.
    test::Screen_pixels shoot(const wchar_t* name,
                              const std::function<bool(const test::Screen_pixels&)>& drawn) {
        test::Screen_pixels shot;
        // The result is ignored on purpose: after a timeout the last picture is still saved and
        // returned, and the caller's own expectation fails on it.
        test::pump_until([&] {
            shot = test::capture_window(dialog);
            return drawn(shot);
        });
        if (const wchar_t* dir = _wgetenv(L"PELMOT_SCREENSHOT_DIR"))
            test::save_bmp(shot, std::wstring(dir) + L"\\" + name + L".bmp");
        return shot;
    }

    // The process id keeps `find_dialog` from matching the dialog of another test process on the
    // same desktop.
    const std::string title = "Enter a value " + std::to_string(GetCurrentProcessId());
    test::Desktop_lock desktop;
    test::Theme_guard theme;
    test::Host_window host;
    Task_manager tasks;
    std::shared_ptr<View_delegate> delegate;
    std::unique_ptr<Platform_view> view;
    std::optional<std::string> answer;
    HWND dialog = nullptr;
    HWND edit = nullptr;
};

TEST_F(Text_input_dialog, TypedTextConfirmedWithEnterReachesTheUiThread) {
    open();
    type(L"-3.5 dB \u00e9");
    press(VK_RETURN);
    worker_idle();
    ASSERT_TRUE(answer.has_value());
    // The edit holds UTF-16 and the answer is UTF-8, so the one unit U+00E9 comes back as the two
    // bytes C3 A9.
    EXPECT_EQ(*answer, "-3.5 dB \xc3\xa9");
    EXPECT_EQ(find_dialog(), nullptr);
}

TEST_F(Text_input_dialog, OpensCentredOverTheEditorWindow) {
    SetWindowPos(host.get(), nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    open();
    RECT d{}, v{};
    GetWindowRect(dialog, &d);
    GetWindowRect(static_cast<HWND>(view->window()), &v);
    // One pixel of slack for rounding: a dialog 301 wide cannot sit exactly over the centre of a
    // window 316 wide.
    EXPECT_NEAR((d.left + d.right) / 2.0, (v.left + v.right) / 2.0, 1.0);
    EXPECT_NEAR((d.top + d.bottom) / 2.0, (v.top + v.bottom) / 2.0, 1.0);
    EXPECT_TRUE(GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_FALSE(IsWindowEnabled(host.get())) << "modal over the host's window";
    press(VK_ESCAPE);
    worker_idle();
    EXPECT_TRUE(IsWindowEnabled(host.get()));
}

// An empty answer is still an answer; `answer` without a value would mean the dialog was
// cancelled.
TEST_F(Text_input_dialog, ConfirmingAnEmptyEditAnswersEmpty) {
    open();
    SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    worker_idle();
    EXPECT_EQ(answer, std::optional<std::string>(""));
}

TEST_F(Text_input_dialog, CancelEscapeAndTheSystemMenuNeverAnswer) {
    for (int way = 0; way < 3; ++way) {
        open();
        // Something is typed first, so a cancel that wrongly answered would show up as "12".
        type(L"12");
        if (way == 0)
            SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
        else if (way == 1)
            press(VK_ESCAPE);
        else
            PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        worker_idle();
        EXPECT_FALSE(answer.has_value()) << "way " << way;
        EXPECT_EQ(find_dialog(), nullptr);
    }
}

TEST_F(Text_input_dialog, LongAnswerIsCutAt255Units) {
    open();
    // Set directly because an edit control's text limit applies to typing, not to WM_SETTEXT. All
    // 300 characters are in the field when Enter is pressed.
    SetWindowTextW(edit, std::wstring(300, L'7').c_str());
    press(VK_RETURN);
    worker_idle();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, std::string(255, '7'));
}

TEST_F(Text_input_dialog, WithoutAnEditorWindowNothingOpens) {
    view.reset();
    Platform_dialogs::text_input(
        title, "Value", [this](std::string text) { answer = text; }, tasks.actor());
    // The request has run to its end by now, so finding no dialog below does not just mean looking
    // too early.
    worker_idle();
    EXPECT_EQ(find_dialog(), nullptr);
    EXPECT_FALSE(answer.has_value());
}

// Ending well under a second; the deadline is for a machine with every core busy.
constexpr auto teardown_deadline = std::chrono::seconds(30);

TEST_F(Text_input_dialog, TeardownEndsAnOpenDialogAndAppliesNoAnswer) {
    // A second task manager, so that it can be destroyed with its dialog open while the fixture's
    // own stays usable for the rest of the test.
    auto instance = std::make_unique<Task_manager>();
    open_for(instance->actor());
    type(L"12");
    {
        // [UI thread] As a host destroys an instance: its destructor joins the worker showing the dialog.
        const moxa::Deadline deadline(teardown_deadline, "the teardown with the dialog up");
        instance.reset();
    }
    EXPECT_EQ(find_dialog(), nullptr);
    EXPECT_TRUE(IsWindowEnabled(host.get())) << "the host's window is no longer held by the dialog";
    tasks.run_ui_tasks();
    EXPECT_FALSE(answer.has_value());
    // Another instance over the same editor window still asks and is answered.
    open();
    type(L"7");
    press(VK_RETURN);
    worker_idle();
    EXPECT_EQ(answer, std::optional<std::string>("7"));
}

TEST_F(Text_input_dialog, TeardownBeforeTheDialogIsUpOpensNone) {
    const auto request = [&](Task_manager& instance) {
        Platform_dialogs::text_input(
            title, "Value", [this](std::string text) { answer = std::move(text); }, instance.actor());
    };
    // Still queued behind another task of the worker, which the teardown's first step lets go.
    {
        auto instance = std::make_unique<Task_manager>();
        // Manual reset, so it stays signalled even if teardown sets it before the worker begins to
        // wait.
        HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        auto release = instance->actor().at_shutdown([go] { SetEvent(go); });
        // Holds the worker, so the request that follows stays in the queue until teardown signals
        // `go`. Without the shutdown callback above, the join would wait forever.
        instance->actor().run_async([go] { WaitForSingleObject(go, INFINITE); });
        request(*instance);
        const moxa::Deadline deadline(teardown_deadline, "a teardown with the dialog queued");
        instance.reset();
        // Closed only after the join, because the worker may be waiting on it until then.
        CloseHandle(go);
    }
    EXPECT_EQ(find_dialog(), nullptr);
    // Torn down at once: the task is finding the editor or opening the dialog, as it happens.
    for (int round = 0; round < 8; ++round) {
        // Nothing synchronises the request with the teardown here; the repeats let it land at
        // different moments of the dialog's opening.
        auto instance = std::make_unique<Task_manager>();
        request(*instance);
        const moxa::Deadline deadline(teardown_deadline, "a teardown as the dialog opens");
        instance.reset();
        EXPECT_EQ(find_dialog(), nullptr) << "round " << round;
        EXPECT_TRUE(IsWindowEnabled(host.get())) << "round " << round;
    }
    EXPECT_FALSE(answer.has_value());
}

TEST_F(Text_input_dialog, DialogOutlivingItsViewAnswersTheInstance) {
    open();
    type(L"3");
    // The answer travels through the task manager's actor, not the view, so it still arrives with
    // the view gone.
    view.reset();
    press(VK_RETURN);
    worker_idle();
    EXPECT_EQ(answer, std::optional<std::string>("3")) << "for the view the instance opens next";
}

// What reached the editor window's procedure: the cursor message, and whether its sender waited.
WNDPROC original_view_proc = nullptr;
// Globals because a window procedure captures nothing. Plain types are enough: the procedure runs
// on the thread that owns the view, the same one that reads them.
int cursor_messages = 0;
bool sender_waited = false;

LRESULT CALLBACK watching_view_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == 0x8001) {
        ++cursor_messages;
        // ISMEX_SEND is set while a sender is blocked in SendMessage, not for posted or notify
        // messages. The result is sticky, so one waiting sender among several is enough to fail
        // the test.
        sender_waited = sender_waited || (InSendMessageEx(nullptr) & ISMEX_SEND) != 0;
    }
    return CallWindowProcW(original_view_proc, window, message, wparam, lparam);
}

TEST_F(Text_input_dialog, ClosedDialogRestoresTheCursorWithoutWaitingOnTheUiThread) {
    HWND view_window = static_cast<HWND>(view->window());
    original_view_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(view_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watching_view_proc)));
    cursor_messages = 0;
    sender_waited = false;
    // Both ways out of the dialog are tried, cancelled and confirmed, and each must bring one
    // cursor message.
    for (WPARAM key : {VK_ESCAPE, VK_RETURN}) {
        open();
        press(key);
        worker_idle();
    }
    EXPECT_TRUE(test::pump_until([] { return cursor_messages == 2; }));
    // The UI thread may be joining the worker when a dialog ends; a waiting send would hang it.
    EXPECT_FALSE(sender_waited);
    // The original procedure goes back before the fixture destroys the view.
    SetWindowLongPtrW(view_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_view_proc));
}

TEST_F(Text_input_dialog, WidthFollowsTheLabelAndLinesPushTheEditDown) {
    const auto layout = [&](const std::string& label) {
        open(label);
        RECT client{}, units{0, 0, 160, 0};
        GetClientRect(dialog, &client);
        // Turns 160 dialog units into pixels with the dialog's own font, so the minimum width can
        // be compared at any font size or scaling.
        MapDialogRect(dialog, &units);
        const RECT edit_rect = client_rect_of(edit);
        const RECT ok_rect = client_rect_of(GetDlgItem(dialog, IDOK));
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        // The dialog must be gone before the next `layout` call, which finds its dialog by the
        // same title.
        worker_idle();
        return std::tuple{client.right, units.right, edit_rect.top, ok_rect.top};
    };
    const auto [short_width, minimum, one_line_edit, one_line_ok] = layout("Gain");
    EXPECT_EQ(short_width, minimum) << "a short label gets the minimum width";
    const auto [long_width, minimum_again, long_edit, long_ok] = layout(std::string(80, 'W'));
    EXPECT_GT(long_width, minimum_again);
    const auto [three_width, min3, three_line_edit, three_line_ok] = layout("one\ntwo\nthree\n");
    EXPECT_GT(three_line_edit, one_line_edit);
    // The extra lines move the OK button by as much as the edit, so the gap between them stays the
    // same.
    EXPECT_EQ(three_line_ok - one_line_ok, three_line_edit - one_line_edit);
    const Label_extent one = measure_dialog_label("one");
    EXPECT_EQ(measure_dialog_label("one\ntwo\nthree\n").height, 3 * one.height)
        << "a trailing newline adds no line";
    EXPECT_EQ(measure_dialog_label("").height, 0);
}

// The values come in two byte orders. In the light case `background` and `edit_background` are
// COLORREFs from GetSysColor; the button colour and the whole dark case are in the order of
// `rgb_of`. The test converts the first kind before comparing.
struct Expected_colours {
    bool dark;
    std::uint32_t background;
    std::uint32_t edit_background;
    std::uint32_t button;
};

TEST_F(Text_input_dialog, ColoursFollowTheLightOrDarkSetting) {
    const Expected_colours cases[] = {
        {false, GetSysColor(COLOR_3DFACE), GetSysColor(COLOR_WINDOW), test::rgb_of(180, 180, 210)},
        {true, test::rgb_of(36, 36, 42), test::rgb_of(48, 48, 56), test::rgb_of(80, 80, 93)},
    };
    for (const Expected_colours& c : cases) {
        SCOPED_TRACE(c.dark ? "dark" : "light");
        test::set_dark(c.dark);
        open("Enter the gain in dB");
        // A COLORREF has red in its lowest byte: red 1, green 2, blue 3 is 0x00030201. Taking the
        // channels out one by one avoids depending on that order.
        const auto bgr_to_rgb = [](COLORREF v) {
            return test::rgb_of(GetRValue(v), GetGValue(v), GetBValue(v));
        };
        const std::uint32_t background = c.dark ? c.background : bgr_to_rgb(c.background);
        const std::uint32_t edit_background = c.dark ? c.edit_background : bgr_to_rgb(c.edit_background);
        const RECT e = client_rect_of(edit);
        const RECT ok = client_rect_of(GetDlgItem(dialog, IDOK));
        // Sampled away from text and borders: near the client corner, at the right end of the edit
        // at mid-height, and 3 pixels inside the OK button's corner.
        const auto colours = [&](const test::Screen_pixels& shot) {
            return std::array{client_pixel(shot, 3, 3),
                              client_pixel(shot, e.right - 4, (e.top + e.bottom) / 2),
                              client_pixel(shot, ok.left + 3, ok.top + 3)};
        };
        const std::array expected{background, edit_background, c.button};
        // Waits for all three colours together, since a shot taken during painting may have only
        // some of them.
        const test::Screen_pixels shot =
            shoot(c.dark ? L"text_input_dark" : L"text_input_light",
                  [&](const test::Screen_pixels& s) { return colours(s) == expected; });
        EXPECT_EQ(colours(shot), expected) << "the background, the edit field and the OK button";
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        worker_idle();
    }
}

TEST_F(Text_input_dialog, SwitchingToDarkWhileOpenRecolours) {
    test::set_dark(false);
    open();
    test::set_dark(true);
    // The message Windows sends when the colour setting changes, given to the dialog directly.
    // SendMessage returns once the dialog has handled it, but the repaint may come later, so the
    // pixel is polled. The dialog is left open for `TearDown` to cancel.
    SendMessageW(dialog, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));
    EXPECT_TRUE(test::pump_until(
        [&] { return client_pixel(test::capture_window(dialog), 3, 3) == test::rgb_of(36, 36, 42); }));
}

} // namespace
} // namespace moxa
