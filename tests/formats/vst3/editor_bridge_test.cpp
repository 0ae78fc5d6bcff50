/*
 * Feeds host values into one end of Editor_bridge and checks what comes out at the editor's end.
 * Ordinary parameters pass through a store of the newest value per id, also tested alone as
 * Latest_values, and land in a cache that the reader hands to each take. Meter values pass through
 * a bounded ring and are popped one update at a time. Publishing and taking happen on one thread
 * in a fixed order, so the tests cover how the maps change hands, not its timing.
 */
#include "formats/vst3/editor_bridge.h"
#include "formats/vst3/vst3_ids.h"
#include "tests/support/allocation_watch.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <new>
#include <vector>

namespace moxa {
namespace {

using Cache = std::array<double, 5>;

// Pops until the ring has nothing left, so that the next updates are counted from an empty ring.
std::vector<Set_meter> drain(Editor_bridge& bridge) {
    std::vector<Set_meter> out;
    for (Set_meter m; bridge.pop_meter(m);)
        out.push_back(m);
    return out;
}

TEST(LatestValues, FrameSeesTheLastValuePerIdAndEveryId) {
    Editor_bridge bridge;
    // No test value is 9, so an entry that still reads 9 was not written. This tells an untouched
    // entry from one set to 0, as id 0 is further down.
    Cache cache{9, 9, 9, 9, 9};
    bridge.on_host_value(1, 0.1);
    bridge.on_host_value(1, 0.2);
    bridge.on_host_value(3, 0.7);
    bridge.take_values(cache);
    EXPECT_EQ(cache, (Cache{9, 0.2, 9, 0.7, 9}));

    // Nothing new: the cache stays as it is, and values keep flowing after a take.
    bridge.take_values(cache);
    EXPECT_EQ(cache, (Cache{9, 0.2, 9, 0.7, 9}));
    bridge.on_host_value(0, 0.0);
    bridge.take_values(cache);
    EXPECT_EQ(cache, (Cache{0, 0.2, 9, 0.7, 9}));
}

TEST(LatestValues, MapsRotateWithoutLosingValues) {
    Latest_values latest;
    Cache cache{};
    for (int round = 0; round < 10; ++round) {
        // Takes fall in rounds 0, 3, 6 and 9, so three publishes gather between one take and the
        // next. Ids repeat after five rounds: id 0 gets 0.0 and later 0.5, id 4 gets 0.4 and later
        // 0.9, and the later value must be the one left.
        latest.publish(round % 5, round / 10.0);
        if (round % 3 == 0)
            latest.take(cache);
    }
    latest.take(cache);
    EXPECT_EQ(cache, (Cache{0.5, 0.6, 0.7, 0.8, 0.9}));
}

TEST(LatestValues, AValueThatCannotBeStoredLeavesTheRotationWhole) {
    if (!Allocation_watch::available())
        GTEST_SKIP() << "allocations are not watched in this build";
    // Both ways a writer stores: into the map still waiting for the reader, and into a fresh one.
    Latest_values latest;
    Cache cache{};
    // Stays untaken, so the refused publish of id 2 meets a waiting map. After the next take none
    // is waiting, and the refused publish of id 3 needs a fresh one.
    latest.publish(1, 0.25);
    {
        Allocation_failure refuse(0);
        EXPECT_THROW(latest.publish(2, 0.5), std::bad_alloc);
    }
    latest.take(cache);
    EXPECT_EQ(cache, (Cache{0, 0.25, 0, 0, 0})) << "the waiting map is still the reader's to take";
    {
        Allocation_failure refuse(0);
        EXPECT_THROW(latest.publish(3, 0.75), std::bad_alloc);
    }
    latest.take(cache);
    EXPECT_EQ(cache, (Cache{0, 0.25, 0, 0, 0}));

    // Every map still has one role: what is published afterwards arrives, round after round.
    for (int round = 0; round < 12; ++round) {
        // The first publish of a round follows a take and the second finds a map waiting, so each
        // round uses both ways of storing.
        latest.publish(round % 5, round / 16.0);
        latest.publish((round + 1) % 5, round / 16.0);
        latest.take(cache);
        EXPECT_EQ(cache[round % 5], round / 16.0) << "round " << round;
        EXPECT_EQ(cache[(round + 1) % 5], round / 16.0) << "round " << round;
    }
}

TEST(LatestValues, IdsBeyondTheCacheNeverReachIt) {
    Latest_values latest;
    Cache cache{};
    // 5 is the first id past the end of the five-entry cache.
    latest.publish(5, 1.0);
    latest.publish(0x40000000, 1.0);
    latest.take(cache);
    EXPECT_EQ(cache, Cache{});
}

TEST(EditorBridge, ValuesOfAParameterInAGestureStayAway) {
    Editor_bridge bridge;
    Cache cache{};
    bridge.begin_gesture(2);
    // The open gesture keeps 0.9 out of the cache, while id 1 passes as usual: the block is per
    // parameter.
    bridge.on_host_value(2, 0.9);
    bridge.on_host_value(1, 0.3);
    bridge.take_values(cache);
    EXPECT_EQ(cache, (Cache{0, 0.3, 0, 0, 0}));
    bridge.end_gesture(2);
    bridge.on_host_value(2, 0.4);
    bridge.take_values(cache);
    EXPECT_EQ(cache, (Cache{0, 0.3, 0.4, 0, 0}));
}

TEST(EditorBridge, MeterValuesBecomeUpdatesInPlainUnits) {
    Editor_bridge bridge;
    // Normalized 0 to 1 becomes 0 to 1000: 0.0005 gives 0.5, 1.2 is limited to 1 and gives 1000,
    // and -3 gives 0. NaN and the unknown meter add no update, which leaves three of five.
    bridge.on_host_value(meter_param(0), 0.0005);
    bridge.on_host_value(meter_param(0), 1.2);
    bridge.on_host_value(meter_param(1), -3);
    bridge.on_host_value(meter_param(1), std::numeric_limits<double>::quiet_NaN());
    bridge.on_host_value(meter_param(2), 0.5); // no such meter
    const auto updates = drain(bridge);
    ASSERT_EQ(updates.size(), 3u);
    EXPECT_EQ(updates[0].index, 0u);
    EXPECT_DOUBLE_EQ(updates[0].value, 0.5);
    EXPECT_EQ(updates[1].value, 1000.0);
    EXPECT_EQ(updates[2].index, 1u);
    EXPECT_EQ(updates[2].value, 0.0);
    EXPECT_EQ(bridge.last_meter(0), 1000.0);
}

TEST(EditorBridge, NewViewStartsWithTheLastMetersAndAFullRingDropsTheNewest) {
    Editor_bridge bridge;
    bridge.on_host_value(meter_param(1), 0.25);
    drain(bridge);
    // Queues an update for both meters, including meter 0, which has had no host value and reads
    // 0.
    bridge.push_last_meters();
    auto updates = drain(bridge);
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[0].index, 0u);
    EXPECT_EQ(updates[0].value, 0.0);
    EXPECT_EQ(updates[1].value, 250.0);

    // The values are 0 to 69 in plain units. 0 to 63 fill the ring and the last six find no room,
    // yet last_meter follows them to 69.
    for (int i = 0; i < 70; ++i)
        bridge.on_host_value(meter_param(0), i / 1000.0);
    updates = drain(bridge);
    ASSERT_EQ(updates.size(), Editor_bridge::meter_ring_size);
    EXPECT_EQ(updates.back().value, 63.0);
    EXPECT_EQ(bridge.last_meter(0), 69.0);
}

TEST(EditorBridge, TheNewestViewLeftIsTheOneAttachedLast) {
    // The bridge only keeps the views' addresses.
    std::array<int, 3> places{};
    const auto view = [&](int i) { return reinterpret_cast<Vst3_view*>(&places[std::size_t(i)]); };
    Editor_bridge bridge;
    EXPECT_EQ(bridge.newest_view(), nullptr);
    for (int i = 0; i < 3; ++i)
        bridge.view_attached(view(i));
    EXPECT_EQ(bridge.newest_view(), view(2));
    // Moves the view from the first place to the last: the order 0, 1, 2 becomes 1, 2, 0.
    bridge.view_attached(view(0)); // attached again without removed
    EXPECT_EQ(bridge.newest_view(), view(0));
    bridge.view_removed(view(0));
    EXPECT_EQ(bridge.newest_view(), view(2)) << "attached again, it was one view, not two";
    bridge.view_removed(view(1));
    bridge.view_removed(view(1)); // removed twice
    EXPECT_EQ(bridge.newest_view(), view(2));
    bridge.view_removed(view(2));
    EXPECT_EQ(bridge.newest_view(), nullptr);
}

} // namespace
} // namespace moxa
