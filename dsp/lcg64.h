#pragma once
// 64-bit linear congruential random stream.

#include <cstdint>

namespace zpk {

struct Lcg64 {
    static constexpr std::uint64_t multiplier = 6364136223846793005ull;
    static constexpr std::uint64_t increment = 1442695040888963407ull;

    std::uint64_t seed = 0;
    double lo = 0.0;
    double hi = 1.0;
    std::uint64_t state = 0;

    void reset() { state = seed; }

    /// Moves on by n draws without taking them: the n-fold step is again a multiply-add, built by
    /// squaring in log2(n) rounds.
    void skip(std::uint64_t n) {
        std::uint64_t mul = multiplier, add = increment, total_mul = 1, total_add = 0;
        for (; n > 0; n >>= 1) {
            if (n & 1) {
                total_mul *= mul;
                total_add = total_add * mul + add;
            }
            add *= mul + 1;
            mul *= mul;
        }
        state = state * total_mul + total_add;
    }

    /// Uniform in [lo, hi).
    double next() {
        state = state * multiplier + increment;
        return double(std::int64_t(state >> 11)) * 0x1p-53 * (hi - lo) + lo;
    }
};

} // namespace zpk
