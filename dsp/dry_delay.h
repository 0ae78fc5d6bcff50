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
        float64x2 y;
        process(&x, &y, 1);
        return y;
    }

    /// n samples of x into out.
    void process(const float64x2* x, float64x2* out, std::size_t n) {
        // Everything in locals: the ring's stores could otherwise alias the members.
        float64x2* r = ring.data();
        const std::uint64_t m = mask, d = whole + 1;
        std::uint64_t p = std::uint64_t(write_position);
        float64x2 s = state;
        const float64x2 c{coefficient};
        if (fraction == 0.0) {
            for (std::size_t i = 0; i < n; ++i) {
                r[p & m] = x[i];
                --p;
                out[i] = r[(d + p) & m];
            }
        } else {
            for (std::size_t i = 0; i < n; ++i) {
                r[p & m] = x[i];
                --p;
                s = c * (r[(d + p) & m] - s) + r[(d + 1 + p) & m];
                out[i] = s;
            }
        }
        write_position = std::int64_t(p);
        state = s;
    }
};

} // namespace hrvn
