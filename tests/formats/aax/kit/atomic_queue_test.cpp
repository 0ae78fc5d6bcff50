/*
 * Exercises a fixed-capacity queue of pointers, first at its limits on one thread, then between a
 * producer and a consumer thread. The queue holds addresses, so each test keeps the ints in
 * storage that stays put while they are queued. Push reports a full queue by its status and Pop an
 * empty one by null, which is why both threads retry after a yield.
 */
#include "formats/aax/kit/aax_atomic_queue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(AtomicQueue, FailsWhenFullAndGivesNullWhenEmpty) {
    AAX_CAtomicQueue<int, 3> queue;
    int values[4] = {0, 1, 2, 3};
    EXPECT_EQ(queue.Peek(), nullptr);
    EXPECT_EQ(queue.Pop(), nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(queue.Push(&values[i]), AAX_IContainer::eStatus_Success);
    EXPECT_EQ(queue.Push(&values[3]), AAX_IContainer::eStatus_Overflow);
    // Null is Pop's answer for an empty queue, so it cannot be an element; it is refused as
    // unsupported even while the queue is full.
    EXPECT_EQ(queue.Push(nullptr), AAX_IContainer::eStatus_Unsupported);
    EXPECT_EQ(queue.Peek(), &values[0]);
    EXPECT_EQ(queue.Pop(), &values[0]);
    EXPECT_EQ(queue.Push(&values[3]), AAX_IContainer::eStatus_Success);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(queue.Pop(), &values[i]);
    EXPECT_EQ(queue.Pop(), nullptr);
}

TEST(AtomicQueue, CarriesEveryElementInOrderBetweenTwoThreads) {
    constexpr int count = 100000;
    std::vector<int> values(count);
    AAX_CAtomicQueue<int, 16> queue;
    std::thread producer([&] {
        for (int i = 0; i < count; ++i) {
            // The int must be stored before its address is pushed, since the consumer may read it
            // at once.
            values[static_cast<std::size_t>(i)] = i;
            while (queue.Push(&values[static_cast<std::size_t>(i)]) != AAX_IContainer::eStatus_Success)
                std::this_thread::yield();
        }
    });
    int expected = 0;
    while (expected < count) {
        if (int* v = queue.Pop()) {
            ASSERT_EQ(*v, expected);
            ++expected;
        } else {
            std::this_thread::yield();
        }
    }
    producer.join();
    EXPECT_EQ(queue.Pop(), nullptr);
}

} // namespace
