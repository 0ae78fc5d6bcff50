#pragma once
// Sine oscillator by phase accumulation.

#include "dsp/fast_math.h"

#include <cmath>

namespace zpk {

struct Sine_osc {
    float inv_rate = 1.0f / 48000.0f;
    double phase = 0.0;     ///< in [0, 1)
    double increment = 0.0; ///< cycles per sample

    double next() {
        const double out = fast_sin(two_pi * phase);
        phase += increment;
        phase -= std::floor(phase);
        return out;
    }
};

} // namespace zpk
