#pragma once
// The dry path's delay: the chain's latency, whole samples through a ring and the fraction through a
// first-order all-pass.

#include "dsp/float64x2.h"

#include <cstdint>
#include <vector>

namespace hrvn {

using wvx::float64x2;

struct Dry_delay {
    float rate = 48000.0f;
    double delay_ms = 0.0;
    std::vector<float64x2> ring;
    std::int64_t write_position = 0;
    std::uint64_t mask = 0;
    std::uint64_t whole = 0; ///< D
    double fraction = 0.0;   ///< f
    double coefficient = 0.0;
    float64x2 state{0.0};

    /// [UI thread] Sizes and clears the ring for delay_ms at the rate.
    void prepare(float sample_rate, double ms);

    float64x2 process(float64x2 x) {
        ring[std::uint64_t(write_position) & mask] = x;
        --write_position;
        const std::uint64_t p = std::uint64_t(write_position);
        const float64x2 a = ring[(whole + 1 + p) & mask];
        if (fraction == 0.0)
            return a;
        state = coefficient * (a - state) + ring[(whole + 2 + p) & mask];
        return state;
    }
};

} // namespace hrvn
