#pragma once
// Leaky integrator; the same record serves as a differentiator (rate and previous input).

#include "dsp/float64x2.h"

namespace zpk {

using wvx::float64x2;

struct Leaky_integrator {
    float rate = 48000.0f;
    float64x2 leak{double(0.998f)};
    float64x2 state{0.0};

    /// The leak its owners use: a pole 96 rad/s below 1, in single precision.
    static double leak_for(float sample_rate) { return double(1.0f - 96.00001f / sample_rate); }

    float64x2 integrate(float64x2 x) {
        state = x / double(rate) + leak * state;
        return state;
    }
    float64x2 differentiate(float64x2 x) {
        const float64x2 r = (x - state) * double(rate);
        state = x;
        return r;
    }
};

} // namespace zpk
