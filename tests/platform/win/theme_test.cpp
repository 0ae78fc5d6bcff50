// The light/dark setting read from and followed in the registry.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/win/platform_view.h"
#include "platform/win/theme_watcher.h"
#include "tests/platform/win/theme_registry.h"
#include "tests/platform/win/win_test_support.h"

namespace moxa {
namespace {

/// What a watcher reported, gathered from its thread.
struct Reports {
    // Guards seen, which the callback appends to while the test thread polls it.
    std::mutex mutex;
    std::vector<bool> seen;

    void add(bool dark) {
        std::lock_guard lock(mutex);
        seen.push_back(dark);
    }
    bool wait_for(std::size_t count) {
        // The lock is taken afresh for each check and not held across the pumping, so add() can
        // get in between checks.
        return test::pump_until([&] {
            std::lock_guard lock(mutex);
            return seen.size() >= count;
        });
    }
    std::size_t size() {
        std::lock_guard lock(mutex);
        return seen.size();
    }
    bool at(std::size_t i) {
        std::lock_guard lock(mutex);
        // Throws when i is past the end, so callers first wait until at least i + 1 reports are
        // in.
        return seen.at(i);
    }
};

TEST(Theme, DarkOnlyWhenTheValueSaysSo) {
    test::Theme_guard guard;
    test::set_dark(true);
    EXPECT_TRUE(is_dark_mode());
    test::set_dark(false);
    EXPECT_FALSE(is_dark_mode());
    test::delete_value(L"AppsUseLightTheme");
    EXPECT_FALSE(is_dark_mode());
}

/// Changes a scratch value under the key until the watcher reports, so that its notification is armed.
/// (Writing a value with the data it already has notifies nobody here, so each write differs.)
bool until_watching(Reports& reports) {
    // Static, so the numbers go on rising from one call to the next and no write repeats the one
    // before.
    static DWORD probe = 0;
    // Reports already in do not count: only one that arrives after this point ends the wait.
    const std::size_t before = reports.size();
    return test::pump_until([&] {
        test::write_dword(L"PelmotTestProbe", ++probe);
        // The condition never holds, so this just pumps messages for about 10 ms, giving a report
        // time to arrive before the next write.
        test::pump_until([] { return false; }, std::chrono::milliseconds(10));
        return reports.size() > before;
    });
}

TEST(Theme, WatcherReportsEachChangeUnderTheKeyWithTheCurrentSetting) {
    test::Theme_guard guard;
    test::set_dark(false);
    Reports reports;
    // Declared after guard and reports, so it is destroyed first: its callback uses reports, and
    // the old setting is put back only once it has gone.
    Theme_watcher watcher([&](bool dark) { reports.add(dark); });
    ASSERT_TRUE(until_watching(reports));
    EXPECT_FALSE(reports.at(0)) << "another value changed: the unchanged setting";
    const auto settle = [&] { // let the scratch writes' reports drain
        std::size_t n = 0;
        // Ends once 100 ms pass without a new report. The count is then the index of the next one:
        // with 3 reports in, n is 3, wait_for(4) waits for it and at(3) reads it.
        do {
            n = reports.size();
            test::pump_until([] { return false; }, std::chrono::milliseconds(100));
        } while (n != reports.size());
        return n;
    };
    std::size_t n = settle();
    test::set_dark(true);
    ASSERT_TRUE(reports.wait_for(n + 1));
    EXPECT_TRUE(reports.at(n));
    n = settle();
    test::write_dword(L"SystemUsesLightTheme", GetTickCount()); // another value under the key
    ASSERT_TRUE(reports.wait_for(n + 1));
    EXPECT_TRUE(reports.at(n)) << "an unrelated change reports the unchanged setting";
    n = settle();
    test::set_dark(false);
    ASSERT_TRUE(reports.wait_for(n + 1));
    EXPECT_FALSE(reports.at(n));
}

TEST(Theme, ViewStartsLightWithoutTheValueAndStillFollowsIt) {
    test::Theme_guard guard;
    test::delete_value(L"AppsUseLightTheme");
    Reports reports;
    auto delegate = std::make_shared<View_delegate>(
        View_size{316, 240}, [](View_context&) {},
        [&](const View_event& e) { reports.add(std::get<Dark_mode_changed>(e).dark); });
    Platform_view view(delegate);
    ASSERT_TRUE(reports.wait_for(1));
    EXPECT_FALSE(reports.at(0)) << "sent once by the constructor";
    // The constructor's report is already counted here, so a further one has to come from a change
    // under the key.
    ASSERT_TRUE(until_watching(reports));
    test::set_dark(true);
    ASSERT_TRUE(test::pump_until([&] {
        std::lock_guard lock(reports.mutex);
        // Looks at the newest report instead of a fixed index, since late reports of the scratch
        // writes may still come in ahead of the dark one. seen cannot be empty after wait_for(1).
        return reports.seen.back();
    }));
}

TEST(Theme, WatcherThatThrowsKeepsWatching) {
    test::Theme_guard guard;
    std::atomic<int> calls{0};
    Theme_watcher watcher([&](bool) {
        ++calls;
        throw std::runtime_error("receiver failed");
    });
    DWORD probe = 0;
    ASSERT_TRUE(test::pump_until([&] {
        test::write_dword(L"PelmotTestProbe", ++probe);
        test::pump_until([] { return false; }, std::chrono::milliseconds(20));
        // One call would only show that the callback threw; the second and third can come only if
        // watching went on after a throw.
        return calls >= 3;
    }));
}

} // namespace
} // namespace moxa
