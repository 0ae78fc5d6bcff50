#pragma once
// Sine oscillator by phase accumulation.

#include "dsp/fast_math.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace zpk {

/// x - floor(x). Inside [0, 1), where a phase mostly is after a step, the floor is 0 and x comes back as
/// it is: the usual step costs a comparison, not a call.
inline double wrap_phase(double x) {
    return x >= 0.0 && x < 1.0 ? x : x - std::floor(x);
}

/// Takes up to n steps phase = phase + increment for as long as the sum stays below 1 (no wrap),
/// rounding each exactly as a step at a time does; returns the steps taken. Within one binade every sum
/// rounds to a whole number of the binade's units, the same number each time, so a run of steps there
/// is one integer multiply-add on the mantissa.
inline std::size_t step_below_one(double& phase, double increment, std::size_t n) {
    constexpr std::uint64_t exponent_mask = 0x7ff0000000000000ull, mantissa_mask = 0x000fffffffffffffull;
    constexpr std::int64_t binade_units = std::int64_t(1) << 53; // the binade's top, in its units
    std::size_t taken = 0;
    while (taken < n) {
        const double sum = phase + increment;
        if (!(sum < 1.0))
            break;
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(phase);
        const std::uint64_t exponent = bits & exponent_mask;
        if (increment > 0.0 && phase >= increment && exponent > (53ull << 52)) {
            // phase = a units, increment = q0 + rest units; each sum rounds to a + q units.
            const double unit = std::bit_cast<double>(exponent - (52ull << 52));
            const std::int64_t a = std::int64_t((bits & mantissa_mask) | (1ull << 52));
            const double in_units = increment / unit; // exact: a power-of-two scaling
            const std::int64_t q0 = std::int64_t(in_units);
            const double rest = in_units - double(q0);
            // A tie rounds to even, which alternates with the mantissa: those binades go one at a time.
            if (rest != 0.5) {
                const std::int64_t q = q0 + (rest > 0.5 ? 1 : 0);
                // A step from a is safe while a + q0 + 1 < 2^53: the sum stays in the binade, below 1.
                const std::int64_t room = binade_units - 2 - q0 - a;
                if (room >= 0) {
                    const std::size_t left = n - taken;
                    const std::size_t k =
                        q == 0 ? left : std::min<std::size_t>(left, std::size_t(room / q) + 1);
                    phase = std::bit_cast<double>(exponent |
                                                  (std::uint64_t(a + std::int64_t(k) * q) & mantissa_mask));
                    taken += k;
                    continue;
                }
            }
        }
        phase = sum;
        ++taken;
    }
    return taken;
}

struct Sine_osc {
    float inv_rate = 1.0f / 48000.0f;
    double phase = 0.0;     ///< in [0, 1)
    double increment = 0.0; ///< cycles per sample

    double next() {
        const double out = fast_sin(two_pi * phase);
        advance();
        return out;
    }
    /// The step of next without its output.
    void advance() { phase = wrap_phase(phase + increment); }
    /// n steps of advance, exactly, in a few operations per wrap and per binade crossed.
    void advance(std::size_t n) {
        for (;;) {
            n -= step_below_one(phase, increment, n);
            if (n == 0)
                return;
            advance();
            --n;
        }
    }
};

} // namespace zpk
