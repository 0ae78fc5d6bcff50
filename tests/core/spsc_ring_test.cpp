/*
 * Checks that the ring hands entries out in the order they went in, first on one thread with a
 * full and an empty ring, then between one pushing and one popping thread.
 */
#include "core/meter_spec.h"
#include "core/spsc_ring.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace moxa {
namespace {

TEST(SpscRing, FullRingDropsTheNewestAndKeepsOrder) {
    Spsc_ring<Indexed_value, 4> ring;
    for (std::uint32_t i = 0; i < 4; ++i)
        EXPECT_TRUE(ring.push({i, i * 0.5}));
    // All four slots hold entries, so the fifth push is refused and the loop below must not meet
    // index 9.
    EXPECT_FALSE(ring.push({9, 9.0}));
    for (std::uint32_t i = 0; i < 4; ++i) {
        const auto entry = ring.pop();
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->index, i);
        EXPECT_EQ(entry->value, i * 0.5);
    }
    EXPECT_FALSE(ring.pop());
}

TEST(SpscRing, TwoThreadsPassEveryValueInOrder) {
    // Counts far past the ring size, so the counters wrap around the slots many times.
    constexpr std::uint32_t count = 200000;
    Spsc_ring<Set_meter, 64> ring;
    std::thread producer([&] {
        // The index moves on only after a successful push, so a full ring delays a value instead
        // of losing it.
        for (std::uint32_t i = 0; i < count;)
            if (ring.push({i, static_cast<double>(i)}))
                ++i;
    });
    std::uint32_t expected = 0;
    while (expected < count) {
        if (const auto entry = ring.pop()) {
            ASSERT_EQ(entry->index, expected);
            ASSERT_EQ(entry->value, static_cast<double>(expected));
            ++expected;
        }
    }
    producer.join();
    EXPECT_FALSE(ring.pop());
}

} // namespace
} // namespace moxa
