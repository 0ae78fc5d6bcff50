#pragma once
// State-variable filter in topology-preserving (trapezoidal) form on stereo pairs.

#include "dsp/fast_math.h"
#include "dsp/float64x2.h"

namespace zpk {

using wvx::float64x2;

struct Svf {
    enum Mode : int { lowpass = 0, highpass = 1, bandpass = 2, bandpass_scaled = 3, notch = 4 };

    int mode = lowpass;
    float64x2 cutoff{1000.0};
    float64x2 quality{double(0.707f)};
    float64x2 inv_rate{double(1.0f / 48000.0f)};
    float64x2 g{0.0}, h{0.0}, k{0.0};
    float64x2 s1{0.0}, s2{0.0};

    void prepare(float sample_rate) {
        cutoff = 1000.0;
        quality = double(0.707f);
        inv_rate = double(1.0f / sample_rate);
        set(cutoff, quality);
        s1 = s2 = 0.0;
    }

    void set(float64x2 new_cutoff, float64x2 new_quality) {
        cutoff = new_cutoff;
        quality = new_quality;
        const float64x2 arg = pi * cutoff * inv_rate;
        g = arg.left() == arg.right() ? float64x2{fast_tan(arg.left())}
                                      : float64x2{fast_tan(arg.left()), fast_tan(arg.right())};
        k = 1.0 / quality;
        h = 1.0 / (1.0 + g * k + g * g);
    }

    float64x2 process(float64x2 x) {
        const float64x2 hp = (x - (k + g) * s1 - s2) * h;
        const float64x2 bp = g * hp + s1;
        s1 = bp + g * hp;
        const float64x2 lp = g * bp + s2;
        s2 = lp + g * bp;
        switch (mode) {
        case lowpass:
            return lp;
        case highpass:
            return hp;
        case bandpass:
            return bp;
        case bandpass_scaled:
            return k * bp;
        case notch:
            return x - k * bp;
        default:
            return lp;
        }
    }
};

} // namespace zpk
