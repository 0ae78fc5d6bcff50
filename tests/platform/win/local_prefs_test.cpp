// The settings store on real files under Wine: its own writes, other instances and another process.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "core/local_prefs.h"
#include "tests/platform/win/prefs_test_support.h"
#include "tests/platform/win/win_test_support.h"

namespace moxa {
namespace {

/// One plug-in instance's store, its task manager and what its callback saw, run on this UI thread.
struct Instance {
    // The callback only counts its calls and keeps the newest map, so a test can tell "never
    // called" from "called with an empty map".
    Instance()
        : prefs(
              std::make_unique<Local_prefs>("Quorbel Audio", "Pelmot", tasks.actor(), [this](Prefs_map map) {
                  ++changes;
                  last = std::move(map);
              })) {}

    /// Runs UI frames until everything queued on the actor so far has run and its results arrived.
    void settle() {
        // The marker is queued behind the work already posted, so seeing it set means that work
        // has run. It is atomic because the actor sets it while this thread polls it.
        std::atomic<bool> done{false};
        tasks.actor().post([&] { done = true; });
        ASSERT_TRUE(test::pump_until([&] {
            tasks.run_ui_tasks();
            return done.load();
        }));
        // Inside the loop the UI tasks run before the marker is read. A result arriving between
        // those two steps would still be waiting when the loop ends, and this last run delivers
        // it.
        tasks.run_ui_tasks();
    }
    // UI tasks run before each check, because the callback, and with it `last`, is driven by them.
    // A plain wait on the condition would leave results undelivered.
    bool frames_until(const std::function<bool()>& condition) {
        return test::pump_until([&] {
            tasks.run_ui_tasks();
            return condition();
        });
    }

    Task_manager tasks;
    int changes = 0;
    std::optional<Prefs_map> last;
    // Declared last, so it is built after the actor it is given and destroyed before it, and
    // before the fields its callback writes.
    std::unique_ptr<Local_prefs> prefs;
};

TEST(Local_prefs, FirstShowCreatesAnEmptyFileAndAnEmptyMap) {
    test::App_data app_data;
    Instance a;
    // Nothing was set or shown here: building the store is enough to queue the first load, which
    // creates the file and reports an empty map.
    a.settle();
    EXPECT_TRUE(std::filesystem::exists(app_data.settings()));
    EXPECT_EQ(test::read_file(app_data.settings()), "");
    ASSERT_TRUE(a.last.has_value());
    EXPECT_TRUE(a.last->empty());
}

TEST(Local_prefs, StoresRewriteTheWholeObjectAndKeepOtherMembers) {
    test::App_data app_data;
    test::write_file(app_data.settings(), "{\"by_hand\": [1, 2], \"zoom\": 1.5}");
    Instance a;
    a.settle();
    a.prefs->set("color_scheme", std::string("dark"));
    a.settle();
    // The new member lands between the two old ones because members come out in alphabetical
    // order, indented by four spaces and with no newline at the end.
    EXPECT_EQ(test::read_file(app_data.settings()),
              "{\n    \"by_hand\": [\n        1,\n        2\n    ],\n    \"color_scheme\": \"dark\",\n"
              "    \"zoom\": 1.5\n}");
    EXPECT_EQ(a.prefs->get_string("color_scheme"), std::optional<std::string>("dark"));
    a.prefs->set("color_scheme", std::string("light"));
    a.settle();
    EXPECT_EQ(a.prefs->get_string("color_scheme"), std::optional<std::string>("light"));
    // The array cannot be read through get(), yet it must survive a second store as well. A
    // rewrite built from the readable settings alone would drop it.
    EXPECT_NE(test::read_file(app_data.settings()).find("\"by_hand\""), std::string::npos);
    EXPECT_FALSE(a.prefs->get("by_hand").has_value()) << "arrays are not settings";
}

TEST(Local_prefs, BrokenFileIsLeftAsItIsUntilFixedByHand) {
    // The first text has a syntax error. The second is balanced, so it is its depth of 100000
    // levels that must be refused.
    const std::string broken_files[] = {
        "{\"color_scheme\": \"dark\", oops",
        std::string(100000, '[') + std::string(100000, ']'), // deep enough to overflow a recursive writer
    };
    for (const std::string& broken : broken_files) {
        test::App_data app_data;
        test::write_file(app_data.settings(), broken);
        Instance a;
        a.prefs->start_watching();
        a.settle();
        a.prefs->set("color_scheme", std::string("light"));
        a.settle();
        // Comparing the whole text shows that set() did not replace the broken content, and the
        // count of zero shows that neither the load nor the store reported a map.
        EXPECT_EQ(test::read_file(app_data.settings()), broken);
        EXPECT_EQ(a.changes, 0);
        test::write_file(app_data.settings(), "{\"color_scheme\": \"dark\"}");
        // The earlier set() asked for "light", so "dark" can come only from the file just written,
        // not from the store that was refused.
        EXPECT_TRUE(a.frames_until([&] { return a.prefs->get_string("color_scheme") == "dark"; }))
            << "the watcher picks up the fixed file";
        a.prefs->stop_watching();
    }
}

TEST(Local_prefs, ChangeInOneInstanceReachesAnotherThroughItsWatcher) {
    test::App_data app_data;
    Instance a, b;
    a.settle();
    b.settle();
    // Both first loads are over by now and the instances have separate task managers, so the file
    // and this watcher are the route by which the value gets from a to b.
    b.prefs->start_watching();
    a.prefs->set("color_scheme", std::string("dark"));
    EXPECT_TRUE(b.frames_until([&] { return b.prefs->get_string("color_scheme") == "dark"; }));
    b.prefs->stop_watching();
}

TEST(Local_prefs, StoreResultsDroppedByAFullMailboxReachTheCopyThroughTheWatcher) {
    test::App_data app_data;
    // With eight more stores than the mailbox has places, not every result can fit while no UI
    // frame empties it.
    constexpr int keys = int(Task_manager::mailbox_size) + 8;
    Instance a;
    a.settle();
    a.prefs->start_watching();
    for (int i = 0; i < keys; ++i)
        a.prefs->set("key_" + std::to_string(i), std::int32_t(i));
    // No UI frame runs until every store has finished, so the last results find the mailbox full.
    std::atomic<bool> stored{false};
    // settle() would not do here: it runs UI tasks while it waits and so would empty the mailbox
    // that this test needs full.
    a.tasks.actor().post([&] { stored = true; });
    ASSERT_TRUE(test::pump_until([&] { return stored.load(); }));
    EXPECT_TRUE(a.frames_until([&] { return a.last && a.last->size() == keys; }))
        << (a.last ? a.last->size() : 0) << " keys";
    a.prefs->stop_watching();
}

TEST(Local_prefs, TwoProcessesStoringAtOnceLoseNoKey) {
    test::App_data app_data;
    constexpr int keys = 40;
    Instance a;
    a.settle();
    a.prefs->start_watching();
    // Three writers store 40 keys each under their own prefix. No key is written by two of them,
    // so a missing one means that a store was built on content older than another writer's.
    test::Peer peer1(L"store peer1 " + std::to_wstring(keys));
    test::Peer peer2(L"store peer2 " + std::to_wstring(keys));
    ASSERT_TRUE(peer1.started() && peer2.started());
    for (int i = 0; i < keys; ++i)
        a.prefs->set("here_" + std::to_string(i), std::int32_t(i));
    // Both peers have to be finished before the final checks, since a store still running would
    // change the file under them. Exit code 0 is their report of success.
    EXPECT_EQ(peer1.wait(), std::optional<DWORD>(0));
    EXPECT_EQ(peer2.wait(), std::optional<DWORD>(0));
    a.settle();
    // Our watcher also brings the other processes' last writes into the map.
    EXPECT_TRUE(a.frames_until([&] { return a.last && a.last->size() == std::size_t{3} * keys; }))
        << (a.last ? a.last->size() : 0) << " keys";
    a.prefs->stop_watching();
    const std::string content = test::read_file(app_data.settings());
    // The closing quote is part of the search text: without it, looking for here_1 would also be
    // satisfied by here_10.
    for (const char* prefix : {"here", "peer1", "peer2"})
        for (int i = 0; i < keys; ++i)
            EXPECT_NE(content.find("\"" + std::string(prefix) + "_" + std::to_string(i) + "\""),
                      std::string::npos)
                << prefix << "_" << i << " lost";
}

TEST(Local_prefs, WithoutAppDataNothingIsTouched) {
    test::App_data app_data;
    // Removed before the instance is built, so that the store finds no folder from the start. The
    // temporary root is still there, which lets the test look for a stray folder in it.
    SetEnvironmentVariableW(L"APPDATA", nullptr);
    Instance a;
    a.prefs->start_watching();
    a.prefs->set("color_scheme", std::string("dark"));
    a.settle();
    EXPECT_TRUE(a.prefs->file_path().empty());
    EXPECT_FALSE(std::filesystem::exists(app_data.root() / L"Quorbel Audio"));
    EXPECT_EQ(a.changes, 0);
}

TEST(Local_prefs, InstanceDestroyedWithItsEditorShownFinishesItsStoreAndStopsWatching) {
    test::App_data app_data;
    for (int i = 0; i < 5; ++i) {
        auto tasks = std::make_unique<Task_manager>();
        Local_prefs prefs("Quorbel Audio", "Pelmot", tasks->actor(), [](Prefs_map) {});
        prefs.start_watching();
        // The scheme alternates between rounds, dark, light, dark and so on, so a file left over
        // from the round before can never match what this round expects.
        const std::string scheme = i % 2 ? "light" : "dark";
        prefs.set("color_scheme", scheme);
        tasks.reset(); // the task manager goes first, as when a host frees an instance with its editor open
        // No frame and no wait comes between the reset and this read: the queued store must be on
        // disk by the time the task manager's destructor returns. The store object is still alive
        // and watching at that point, and is destroyed at the end of the round.
        EXPECT_EQ(test::read_file(app_data.settings()), "{\n    \"color_scheme\": \"" + scheme + "\"\n}");
    }
}

} // namespace
} // namespace moxa
