// Windows, clocks and watchers come and go without leaving threads or handles behind.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/win/frame_clock.h"
#include "platform/win/platform_view.h"
#include "platform/win/theme_watcher.h"
#include "tests/platform/win/theme_registry.h"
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

/// What the system may open for itself along the way (caches, registry keys), never one per cycle.
constexpr unsigned long handle_margin = 4;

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
    const unsigned long handles = test::process_handle_count();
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
    EXPECT_LE(test::process_handle_count(), handles + handle_margin);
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

/// Stops watchers under a deadline. A stop that has not returned by then is counted as lost, and a
/// value under the key is then changed until the watcher wakes, so that one lost stop does not hang
/// the test program.
class Stop_deadline {
public:
    explicit Stop_deadline(std::chrono::milliseconds deadline)
        : _deadline(deadline), _thread([this] { _run(); }) {}
    ~Stop_deadline() {
        {
            std::lock_guard lock(_mutex);
            _quit = true;
        }
        _changed.notify_all();
        _thread.join();
    }
    Stop_deadline(const Stop_deadline&) = delete;
    Stop_deadline& operator=(const Stop_deadline&) = delete;

    void stop(Theme_watcher& watcher) {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
            ++_stops;
        }
        _changed.notify_all();
        watcher.stop();
        {
            std::lock_guard lock(_mutex);
            _stopping = false;
        }
        _changed.notify_all();
    }
    int lost() {
        std::lock_guard lock(_mutex);
        return _lost;
    }

private:
    void _run() {
        DWORD probe = 0;
        std::unique_lock lock(_mutex);
        while (!_quit) {
            _changed.wait(lock, [&] { return _quit || _stopping; });
            const int stop = _stops;
            const auto same_stop = [&] { return _quit || !_stopping || _stops != stop; };
            if (_changed.wait_for(lock, _deadline, same_stop))
                continue;
            ++_lost;
            while (!_changed.wait_for(lock, std::chrono::milliseconds(20), same_stop))
                test::write_dword(L"PelmotTestProbe", ++probe);
        }
    }

    const std::chrono::milliseconds _deadline;
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _quit = false;
    bool _stopping = false;
    int _stops = 0;
    int _lost = 0;
    std::thread _thread;
};

/// A count from the environment, for measuring with more cycles than the suite runs.
int from_environment(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text && std::atoi(text) > 0 ? std::atoi(text) : fallback;
}

TEST(Lifecycle, WatcherStoppedJustBeforeItArmsStillStops) {
    test::Theme_guard guard;
    test::write_dword(L"PelmotTestProbe", 0); // the key must exist for the watcher to arm
    Stop_deadline deadline(std::chrono::seconds(10));
    for (int i = 0; i < 3; ++i) {
        std::atomic<bool> arming{false};
        std::atomic<bool> requested{false};
        Theme_watcher watcher([](bool) {},
                              [&] {
                                  arming = true;
                                  test::pump_until([&] { return requested.load(); }); // the stop lands here
                              });
        ASSERT_TRUE(test::pump_until([&] { return arming.load(); }));
        watcher.request_stop(); // the one signal of this stop; the stop below only joins
        requested = true;
        deadline.stop(watcher);
    }
    EXPECT_EQ(deadline.lost(), 0) << "stops lost in 3";
}

TEST(Lifecycle, WatcherStoppedAtAnyMomentOfItsStartStopsAndLeavesNothingBehind) {
    test::Theme_guard guard;
    test::write_dword(L"PelmotTestProbe", 0);
    {
        const Theme_watcher warm_up([](bool) {});
    }
    // How long the thread takes to arm its first notification, so that the stops below sweep across it.
    std::chrono::nanoseconds arming{0};
    constexpr int samples = 20;
    for (int i = 0; i < samples; ++i) {
        std::atomic<std::int64_t> armed_at{0};
        const auto start = std::chrono::steady_clock::now();
        Theme_watcher watcher(
            [](bool) {},
            [&] { armed_at.store(std::chrono::steady_clock::now().time_since_epoch().count()); });
        ASSERT_TRUE(test::pump_until([&] { return armed_at.load() != 0; }));
        arming += std::chrono::steady_clock::duration(armed_at.load()) - start.time_since_epoch();
    }
    arming /= samples;
    const int cycles = from_environment("PELMOT_WATCHER_CYCLES", 2000);
    Stop_deadline deadline(std::chrono::milliseconds(from_environment("PELMOT_WATCHER_DEADLINE_MS", 10'000)));
    const int threads = thread_count();
    const unsigned long handles = test::process_handle_count();
    constexpr int steps = 100; // the stop lands from at once to twice the usual arming time
    for (int i = 0; i < cycles; ++i) {
        Theme_watcher watcher([](bool) {});
        const auto until = std::chrono::steady_clock::now() + arming * 2 * (i % steps) / steps;
        while (std::chrono::steady_clock::now() < until) {
            // a busy wait: the shortest sleep is coarser than the steps
        }
        deadline.stop(watcher);
        watcher.stop();
    }
    EXPECT_EQ(deadline.lost(), 0) << "stops lost in " << cycles << " cycles (arming after "
                                  << std::chrono::duration_cast<std::chrono::microseconds>(arming).count()
                                  << " us)";
    EXPECT_TRUE(threads_back_to(threads));
    EXPECT_LE(test::process_handle_count(), handles + handle_margin);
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
