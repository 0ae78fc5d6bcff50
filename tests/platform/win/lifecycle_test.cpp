// Windows, clocks and watchers come and go without leaving threads or handles behind.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "platform/win/frame_clock.h"
#include "platform/win/platform_view.h"
#include "platform/win/theme_watcher.h"
#include "tests/platform/win/win_test_support.h"

#include <tlhelp32.h>

namespace moxa {
namespace {

int thread_count() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId())
            ++count;
    CloseHandle(snapshot);
    return count;
}

DWORD handle_count() {
    DWORD count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &count);
    return count;
}

/// Threads end a little after join returns on some systems; wait for the count to settle.
bool threads_back_to(int expected) {
    return test::pump_until([&] { return thread_count() <= expected; }, std::chrono::seconds(5));
}

std::shared_ptr<View_delegate> make_delegate(std::atomic<int>& frames) {
    return std::make_shared<View_delegate>(
        View_size{316, 240}, [&](View_context&) { ++frames; }, [](const View_event&) {});
}

TEST(Lifecycle, OpeningAndClosingWindowsManyTimesLeavesNothingBehind) {
    test::Host_window host;
    std::atomic<int> frames{0};
    {
        // Warm up what the system creates once per process (window class, GDI, the desktop's threads).
        Platform_view view(make_delegate(frames));
        view.attach(host.get());
        view.on_show();
        test::pump_until([&] { return frames > 2; });
    }
    test::pump_until([] { return false; }, std::chrono::milliseconds(100));
    const int threads = thread_count();
    const DWORD handles = handle_count();
    for (int i = 0; i < 50; ++i) {
        Platform_view view(make_delegate(frames));
        view.attach(host.get());
        view.on_show();
        view.on_show(); // a second show starts no second clock
        EXPECT_TRUE(view.clock_running());
        const int before = frames;
        test::pump_until([&] { return frames > before; });
        view.on_hide();
        view.on_hide();
        EXPECT_FALSE(view.clock_running());
        if (i % 2 == 0)
            view.on_show(); // destroyed with its clock running
    }
    test::pump_until([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_TRUE(threads_back_to(threads)) << thread_count() << " threads, " << threads << " before";
    EXPECT_LE(handle_count(), handles);
}

/// Refuses every window this thread tries to make while it lives.
class Refused_windows {
public:
    Refused_windows() : _hook(SetWindowsHookExW(WH_CBT, &refuse, nullptr, GetCurrentThreadId())) {}
    ~Refused_windows() { UnhookWindowsHookEx(_hook); }
    Refused_windows(const Refused_windows&) = delete;
    Refused_windows& operator=(const Refused_windows&) = delete;

private:
    static LRESULT CALLBACK refuse(int code, WPARAM wparam, LPARAM lparam) {
        return code == HCBT_CREATEWND ? 1 : CallNextHookEx(nullptr, code, wparam, lparam);
    }
    HHOOK _hook;
};

TEST(Lifecycle, ViewWithoutAWindowStartsNoClock) {
    std::atomic<int> frames{0};
    std::unique_ptr<Platform_view> view;
    {
        const Refused_windows refused;
        view = std::make_unique<Platform_view>(make_delegate(frames));
    }
    ASSERT_EQ(view->window(), nullptr);
    view->on_show();
    EXPECT_FALSE(view->clock_running()) << "a clock without a window invalidates every window";
    view->on_hide();
}

TEST(Lifecycle, WatcherStoppedWhileStartingNeverLosesTheStopOrAHandle) {
    {
        const Theme_watcher warm_up([](bool) {});
    }
    const int threads = thread_count();
    const DWORD handles = handle_count();
    for (int i = 0; i < 200; ++i) {
        Theme_watcher watcher([](bool) {});
        watcher.stop(); // often before the thread has armed its wait
        watcher.stop();
    }
    EXPECT_TRUE(threads_back_to(threads));
    EXPECT_LE(handle_count(), handles);
}

TEST(Frame_clock, PacesItselfWhenTheCompositorDoesNotWait) {
    // Under this system's compositor the wait returns at once; the clock must still tick at a display's
    // pace, about every 16 ms, rather than as fast as it can.
    std::atomic<int> ticks{0};
    const auto start = std::chrono::steady_clock::now();
    Frame_clock clock([&] { ++ticks; });
    ASSERT_TRUE(test::pump_until([&] { return ticks >= 20; }));
    clock.stop();
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // A busy machine only stretches the sleeps, so the bound is on the most ticks: one per 8 ms (half the
    // period) plus the few it takes to notice that the compositor does not wait.
    EXPECT_LE(ticks.load(), 3 + int(elapsed.count()) / 8)
        << ticks << " ticks in " << elapsed.count() << " ms";
}

} // namespace
} // namespace moxa
