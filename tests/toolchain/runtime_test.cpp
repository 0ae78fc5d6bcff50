/*
 * Checks the toolchain's threads, thread-local storage, floating-point arithmetic and JSON library
 * with small cases that need nothing else.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace {

thread_local int per_thread_counter = 0;

} // namespace

TEST(Runtime, CallOnceRunsOnceAcrossThreads) {
    std::once_flag flag;
    std::atomic<int> calls{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] { std::call_once(flag, [&] { calls.fetch_add(1); }); });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(calls.load(), 1);
}

TEST(Runtime, ThreadLocalIsSeparatePerThread) {
    per_thread_counter = 5;
    int seen_in_thread = -1;
    // The new thread starts with its own counter at 0, so its increment gives 1 and leaves the 5
    // here alone.
    std::thread([&] {
        ++per_thread_counter;
        seen_in_thread = per_thread_counter;
    }).join();
    EXPECT_EQ(seen_in_thread, 1);
    EXPECT_EQ(per_thread_counter, 5);
}

// Strict IEEE arithmetic: no contraction into fused multiply-add, NaN and denormals kept.
TEST(Runtime, FloatingPointIsStrict) {
    // The volatile operands keep the sum from being folded at compile time. The exact product is 1
    // - 2^-60, which rounds to 1.0 as a double, so adding -1 gives 0.
    volatile double a = 1.0 + std::ldexp(1.0, -30);
    volatile double b = 1.0 - std::ldexp(1.0, -30);
    volatile double c = -1.0;
    const double product_then_sum = a * b + c; // a fused multiply-add would give -2^-60 exactly
    EXPECT_EQ(product_then_sum, 0.0);

    volatile float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(std::isnan(nan));
    EXPECT_FALSE(nan == nan);
    volatile float tiny = std::numeric_limits<float>::denorm_min();
    // With denormals flushed to zero the product would be 0.
    EXPECT_GT(tiny * 1.0f, 0.0f);
}

TEST(Runtime, JsonReadsAndWritesNumbersExactly) {
    const auto value = nlohmann::json::parse(R"({"gain": 0.1, "steps": [1, 2, 3]})");
    EXPECT_EQ(value["gain"].get<double>(), 0.1);
    EXPECT_EQ(value.dump(), R"({"gain":0.1,"steps":[1,2,3]})");
}
