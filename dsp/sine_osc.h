#pragma once
// Sine oscillator by phase accumulation.

#include "dsp/fast_math.h"

#include <cmath>

namespace zpk {

/// x - floor(x). Inside [0, 1), where a phase mostly is after a step, the floor is 0 and x comes back as
/// it is: the usual step costs a comparison, not a call.
inline double wrap_phase(double x) {
    return x >= 0.0 && x < 1.0 ? x : x - std::floor(x);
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
};

} // namespace zpk
