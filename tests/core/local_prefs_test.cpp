/*
 * Runs Local_prefs on real files in a temporary folder, with switches in test_files that make
 * reads, writes or locks fail or freeze the file times. The store does its file work on the task
 * manager's actor and hands each new map to the UI mailbox, which moves only when a test pumps it
 * on its own thread. Tests that expect a map wait for it with pump_until or pump_until_changed;
 * those that must show that none came call settle first. Two Instances in one test share the
 * settings file as two editors would.
 */
#include "core/local_prefs.h"
#include "core/product.h"

#include "tests/core/test_locked_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace moxa {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    // Binary mode shows the bytes as stored, where text mode on Windows would turn "\r\n" into
    // "\n". A missing file reads as an empty string, so a test that cares has to check for
    // existence separately.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, const std::string& text) {
    // The stream is a temporary, so the text is flushed and the file closed before the function
    // returns and a store can open it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

/// Runs the UI mailbox on this thread until the condition holds or the deadline passes.
template <class Condition>
bool pump_until(Task_manager& tasks, Condition condition, std::chrono::milliseconds deadline = 10s) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        tasks.run_ui_tasks();
        // Checked after the mailbox has run and before the deadline is looked at, so a result that
        // arrives in the last round still counts.
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
}

/// Waits until the actor has run every task posted so far, then runs what they handed to the UI.
void settle(Task_manager& tasks) {
    std::atomic<bool> reached{false};
    tasks.actor().post([&] { reached = true; });
    ASSERT_TRUE(pump_until(tasks, [&] { return reached.load(); }));
    // A result can reach the mailbox between the pump's last round and its look at the flag; this
    // extra round picks it up.
    tasks.run_ui_tasks();
}

/// One plug-in instance's share of the store: its task manager, its prefs and the maps it was told of.
struct Instance {
    // The order matters: members are destroyed in reverse, so prefs goes first, while the actor it
    // posts to and the vector its callback fills still exist.
    Task_manager tasks;
    std::vector<Prefs_map> changes;
    Local_prefs prefs{product::prefs_maker_folder, product::prefs_product_folder, tasks.actor(),
                      [this](Prefs_map map) { changes.push_back(std::move(map)); }};

    // The count is the total since the instance was made, the first load included: 2 means that
    // load and one change after it.
    bool pump_until_changed(std::size_t count = 1) {
        return pump_until(tasks, [&] { return changes.size() >= count; });
    }
};

/// Once both instances have their first map, the second watches while the first stores the dark scheme.
void store_while_watched(Instance& one, Instance& two) {
    // A failed ASSERT returns only from this helper, which is why its callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(one.pump_until_changed());
    ASSERT_TRUE(two.pump_until_changed());
    two.prefs.start_watching();
    one.prefs.set("color_scheme", std::string("dark"));
}

class LocalPrefs : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        // The random number keeps test processes that run side by side, and folders left by
        // earlier runs, apart.
        app_data_ = fs::temp_directory_path() / ("pelmot-prefs-test-" + std::to_string(random()));
        fs::create_directories(app_data_);
        test_files::set_app_data(app_data_);
        // The folder names are written out here, so that a change to the product constants, which
        // would move users' settings, fails the first test.
        file_ = app_data_ / "Quorbel Audio" / "Pelmot" / "settings.json";
    }
    void TearDown() override {
        // These switches live outside the fixture, so one left on would reach the next test in the
        // same process.
        test_files::set_app_data({});
        test_files::set_fail_reads(false);
        test_files::set_fail_writes(false);
        test_files::set_fail_locks(false);
        test_files::set_frozen_times(false);
        std::error_code ignored;
        // The overload with an error code does not throw when a file in the folder cannot be
        // removed.
        fs::remove_all(app_data_, ignored);
    }
    void prepare_file(const std::string& text) {
        // An ofstream creates a file but not its parent folders, and before the first load nothing
        // else has made them.
        fs::create_directories(file_.parent_path());
        write_file(file_, text);
    }

    fs::path app_data_;
    fs::path file_;
};

TEST_F(LocalPrefs, FirstLoadCreatesAnEmptyFileAndReportsAnEmptyMap) {
    // Making the instance is enough to queue the first load; no other call is needed for the file
    // to appear.
    Instance one;
    ASSERT_TRUE(one.pump_until_changed());
    EXPECT_TRUE(one.changes[0].empty());
    EXPECT_TRUE(fs::exists(file_));
    EXPECT_EQ(read_file(file_), "");
    EXPECT_EQ(one.prefs.file_path(), file_);
    EXPECT_EQ(one.prefs.get_string("color_scheme"), std::nullopt);
}

TEST_F(LocalPrefs, SetWritesTheWholeObjectAndKeepsOtherMembers) {
    prepare_file(R"({"by_hand": [1, 2], "name": "Gr\u00fc\u00dfe"})");
    Instance one;
    ASSERT_TRUE(one.pump_until_changed());
    one.prefs.set("color_scheme", std::string("dark"));
    EXPECT_EQ(one.prefs.get_string("color_scheme"), std::nullopt) << "the copy changes only with the result";
    ASSERT_TRUE(one.pump_until_changed(2));
    EXPECT_EQ(read_file(file_), "{\n    \"by_hand\": [\n        1,\n        2\n    ],\n"
                                "    \"color_scheme\": \"dark\",\n    \"name\": \"Gr\u00fc\u00dfe\"\n}");
    EXPECT_EQ(one.prefs.get_string("color_scheme"), "dark");
    EXPECT_EQ(find_string(one.changes[1], "color_scheme"), "dark");

    one.prefs.set("color_scheme", std::string("light"));
    ASSERT_TRUE(one.pump_until_changed(3));
    EXPECT_EQ(prefs_get_string(&one.prefs, "color_scheme"), "light");
    EXPECT_NE(read_file(file_).find("\"by_hand\""), std::string::npos);
}

TEST_F(LocalPrefs, EmptyFileBecomesAnObjectWithTheKey) {
    Instance one;
    one.prefs.set("color_scheme", std::string("dark"));
    // The load of the empty file reports a map too, so the store's result is the second one.
    ASSERT_TRUE(one.pump_until_changed(2));
    EXPECT_EQ(read_file(file_), "{\n    \"color_scheme\": \"dark\"\n}");
}

TEST_F(LocalPrefs, ValuesKeepTheirTypes) {
    prepare_file(R"({"big": 4294967297, "neg": -2, "ratio": 0.25, "on": true, "list": [1], "none": null,
                     "sub": {"a": 1}})");
    Instance one;
    ASSERT_TRUE(one.pump_until_changed());
    const Prefs_map& map = one.changes[0];
    // 4294967297 is 2^32 + 1, so its low 32 bits hold 1. The cut affects the map alone: the end of
    // this test finds the full number still in the file after three stores.
    EXPECT_EQ(map.at("big"), Pref_value(std::int32_t{1})) << "the low 32 bits";
    EXPECT_EQ(map.at("neg"), Pref_value(std::int32_t{-2}));
    EXPECT_EQ(map.at("ratio"), Pref_value(0.25));
    EXPECT_EQ(map.at("on"), Pref_value(true));
    // Arrays, objects and null are left out of the map, yet they do not make the load fail.
    EXPECT_EQ(map.count("list") + map.count("none") + map.count("sub"), 0u);
    EXPECT_EQ(one.prefs.get_string("ratio"), std::nullopt);
    EXPECT_EQ(one.prefs.get("ratio"), Pref_value(0.25));

    one.prefs.set("count", std::int32_t{7});
    one.prefs.set("gain", 1.5);
    one.prefs.set("flag", false);
    // One map from the first load and one from each of the three stores.
    ASSERT_TRUE(one.pump_until_changed(4));
    const std::string text = read_file(file_);
    EXPECT_NE(text.find("\"count\": 7"), std::string::npos);
    EXPECT_NE(text.find("\"gain\": 1.5"), std::string::npos);
    EXPECT_NE(text.find("\"flag\": false"), std::string::npos);
    EXPECT_NE(text.find("\"big\": 4294967297"), std::string::npos) << "members not set are kept as they were";
}

TEST_F(LocalPrefs, DocumentsThatAreNotObjectsAreReadButNeverWritten) {
    prepare_file(R"(["dark", 3])");
    Instance one;
    ASSERT_TRUE(one.pump_until_changed());
    // Elements of a top-level array show up under their positions as keys, "0" and "1".
    EXPECT_EQ(find_string(one.changes[0], "0"), "dark");
    EXPECT_EQ(one.changes[0].at("1"), Pref_value(std::int32_t{3}));
    one.prefs.set("color_scheme", std::string("dark"));
    settle(one.tasks);
    EXPECT_EQ(read_file(file_), R"(["dark", 3])");
    EXPECT_EQ(one.changes.size(), 1u);
}

TEST_F(LocalPrefs, BrokenFileIsLeftAsItIsUntilFixedByHand) {
    const std::string broken = "{\"color_scheme\": \"dark\", \"other\": 1";
    prepare_file(broken);
    Instance one;
    // Watching starts before the repair, so that the rewritten file is picked up without a further
    // call on the store.
    one.prefs.start_watching();
    one.prefs.set("color_scheme", std::string("light"));
    settle(one.tasks);
    EXPECT_EQ(read_file(file_), broken);
    // Text that does not parse yields no map at all, not an empty one, so the owner never hears of
    // settings that seem to have vanished.
    EXPECT_TRUE(one.changes.empty());

    write_file(file_, R"({"color_scheme": "dark", "other": 1})");
    ASSERT_TRUE(one.pump_until_changed());
    EXPECT_EQ(one.prefs.get_string("color_scheme"), "dark");
}

TEST_F(LocalPrefs, TrailingDataAndCommentsDoNotParse) {
    for (const char* text : {R"({"a": 1} x)", "// note\n{\"a\": 1}"}) {
        // The text must be in place before the instance is made, because the first load reads it.
        prepare_file(text);
        Instance one;
        one.prefs.set("color_scheme", std::string("dark"));
        settle(one.tasks);
        EXPECT_EQ(read_file(file_), text);
        EXPECT_TRUE(one.changes.empty());
    }
}

TEST_F(LocalPrefs, DeepNestingCountsAsUnparsable) {
    // This is well-formed JSON with balanced brackets, so it is the depth of 100000 levels that
    // gets it refused, not its syntax.
    const std::string deep = "{\"deep\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    prepare_file(deep);
    {
        // The block ends this instance before the file is replaced, so that only the second one
        // works on the ordinary nesting.
        Instance one;
        one.prefs.set("color_scheme", std::string("dark"));
        settle(one.tasks);
        EXPECT_TRUE(one.changes.empty());
        EXPECT_EQ(read_file(file_).size(), deep.size());
    }
    // Ordinary nesting is kept.
    const std::string nested = "{\"n\": " + std::string(20, '[') + std::string(20, ']') + "}";
    prepare_file(nested);
    Instance two;
    two.prefs.set("color_scheme", std::string("dark"));
    ASSERT_TRUE(two.pump_until_changed(2));
    EXPECT_NE(read_file(file_).find("color_scheme"), std::string::npos);
}

TEST_F(LocalPrefs, FailedReadIsNotAnEmptyFile) {
    const std::string before = R"({"color_scheme": "dark", "other": 1})";
    prepare_file(before);
    Instance one;
    ASSERT_TRUE(one.pump_until_changed());
    // Switched on only after the first load, so it is the read belonging to the store that fails.
    // Taking that failure for an empty file would write an object with a single key and lose
    // "other".
    test_files::set_fail_reads(true);
    one.prefs.set("color_scheme", std::string("light"));
    settle(one.tasks);
    EXPECT_EQ(read_file(file_), before) << "a store after a failed read writes nothing";
    EXPECT_EQ(one.changes.size(), 1u);
    EXPECT_EQ(one.prefs.get_string("color_scheme"), "dark");
}

TEST_F(LocalPrefs, FailedLockOrWriteChangesNothing) {
    prepare_file(R"({"color_scheme": "dark"})");
    Instance one;
    ASSERT_TRUE(one.pump_until_changed());
    test_files::set_fail_writes(true);
    one.prefs.set("color_scheme", std::string("light"));
    // The store runs on the actor, so it must be finished before the switches change; otherwise it
    // could run without the failure meant for it.
    settle(one.tasks);
    test_files::set_fail_writes(false);
    test_files::set_fail_locks(true);
    one.prefs.set("color_scheme", std::string("light"));
    settle(one.tasks);
    EXPECT_EQ(one.changes.size(), 1u);
    EXPECT_EQ(one.prefs.get_string("color_scheme"), "dark");
    EXPECT_EQ(read_file(file_), R"({"color_scheme": "dark"})");
}

TEST_F(LocalPrefs, WithoutAnAppDataFolderNothingIsTouched) {
    test_files::set_app_data({});
    // Comparing the number of opens shows that no file was even tried, which an empty folder alone
    // would not.
    const int opens = test_files::open_count();
    Instance one;
    one.prefs.start_watching();
    one.prefs.set("color_scheme", std::string("dark"));
    settle(one.tasks);
    EXPECT_TRUE(one.prefs.folder_path().empty());
    EXPECT_FALSE(one.prefs.watching());
    EXPECT_TRUE(one.changes.empty());
    EXPECT_EQ(test_files::open_count(), opens);
    EXPECT_TRUE(fs::is_empty(app_data_));
}

TEST_F(LocalPrefs, AChangeInOneInstanceReachesAnotherThatWatches) {
    Instance one;
    Instance two;
    ASSERT_NO_FATAL_FAILURE(store_while_watched(one, two));
    ASSERT_TRUE(two.pump_until_changed(2));
    EXPECT_EQ(two.prefs.get_string("color_scheme"), "dark");
    two.prefs.stop_watching();
    EXPECT_FALSE(two.prefs.watching());
}

TEST_F(LocalPrefs, AChangeThatLeavesTheFileTimeAsItWasStillReachesAWatcher) {
    test_files::set_frozen_times(true);
    Instance one;
    Instance two;
    ASSERT_NO_FATAL_FAILURE(store_while_watched(one, two));
    // A watcher that compared only file times would see no difference here. The wait is for the
    // value itself, not for a number of maps.
    EXPECT_TRUE(pump_until(two.tasks, [&] { return two.prefs.get_string("color_scheme") == "dark"; }));
    two.prefs.stop_watching();
}

TEST_F(LocalPrefs, AChangeMadeWhileHiddenIsLoadedAtTheNextShow) {
    Instance one;
    Instance two;
    ASSERT_TRUE(one.pump_until_changed());
    ASSERT_TRUE(two.pump_until_changed());
    two.prefs.start_watching();
    // Stopping before the other instance stores leaves this one with its old map, so the value
    // must come from the second start_watching.
    two.prefs.stop_watching();
    one.prefs.set("color_scheme", std::string("dark"));
    settle(one.tasks);
    // The show's own load is queued ahead of everything after it, long before the watcher's first look.
    two.prefs.start_watching();
    // Waits only for tasks already queued, so a pass shows that start_watching itself queues a
    // load.
    settle(two.tasks);
    EXPECT_EQ(two.prefs.get_string("color_scheme"), "dark");
    two.prefs.stop_watching();
}

TEST_F(LocalPrefs, WatcherStopsBeforeTheTaskManagerGoesAway) {
    // The order of the format adapters: the task manager first, the editor and its store after it.
    auto tasks = std::make_unique<Task_manager>();
    std::vector<Prefs_map> changes;
    Local_prefs prefs(product::prefs_maker_folder, product::prefs_product_folder, tasks->actor(),
                      [&](Prefs_map map) { changes.push_back(std::move(map)); });
    prefs.start_watching();
    ASSERT_TRUE(prefs.watching());
    prefs.set("color_scheme", std::string("dark"));
    // From here on the store outlives the actor it was given, so the call to watching and its
    // destructor must work without the task manager.
    tasks.reset();
    EXPECT_FALSE(prefs.watching());
    EXPECT_NE(read_file(file_).find("dark"), std::string::npos) << "a queued store completes";
    EXPECT_TRUE(changes.empty()) << "its result was dropped with the mailbox";
}

TEST_F(LocalPrefs, StoreDestroyedFirstLetsItsQueuedWorkFinishWithoutIt) {
    Task_manager tasks;
    std::mutex mutex;
    std::condition_variable cv;
    bool go = false;
    // Holds the actor until go is set, so the work queued in the next block cannot begin before
    // the store is destroyed. The time limit ends the wait even if go is never set.
    tasks.actor().post([&] {
        std::unique_lock lock(mutex);
        cv.wait_for(lock, 10s, [&] { return go; });
    });
    int calls = 0;
    {
        Local_prefs prefs(product::prefs_maker_folder, product::prefs_product_folder, tasks.actor(),
                          [&](Prefs_map) { ++calls; });
        prefs.start_watching();
        prefs.set("color_scheme", std::string("dark"));
    }
    {
        std::lock_guard lock(mutex);
        // Set under the mutex with which the waiting task checks it, so the notification cannot
        // slip in between that check and the wait.
        go = true;
    }
    cv.notify_all();
    settle(tasks);
    EXPECT_NE(read_file(file_).find("dark"), std::string::npos);
    // The file was written, but the callback is not run once its store is gone; it may refer to
    // things that ended with the owner.
    EXPECT_EQ(calls, 0);
}

TEST_F(LocalPrefs, NullStoreHelpersDoNothing) {
    EXPECT_EQ(prefs_get_string(nullptr, "color_scheme"), std::nullopt);
    prefs_set(nullptr, "color_scheme", std::string("dark"));
    // The key exists but holds an integer, and find_string answers only for strings instead of
    // converting.
    EXPECT_EQ(find_string(Prefs_map{{"a", std::int32_t{1}}}, "a"), std::nullopt);
}

} // namespace
} // namespace moxa
