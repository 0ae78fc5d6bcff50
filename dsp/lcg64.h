#pragma once
// 64-bit linear congruential random stream.

#include <cstdint>

namespace zpk {

struct Lcg64 {
    std::uint64_t seed = 0;
    double lo = 0.0;
    double hi = 1.0;
    std::uint64_t state = 0;

    void reset() { state = seed; }

    /// Uniform in [lo, hi).
    double next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return double(std::int64_t(state >> 11)) * 0x1p-53 * (hi - lo) + lo;
    }
};

} // namespace zpk
