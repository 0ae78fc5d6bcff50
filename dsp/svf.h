/*
 * Filters stereo pairs with two integrators whose feedback is solved algebraically, without a
 * delay in the loop. set() turns cutoff and quality into g, k and h, which the process calls only
 * read; prepare() must supply the rate first. Each run picks its output by mode, carries s1 and s2
 * in locals through step(), and stores them back at the end.
 */
#pragma once
// State-variable filter in topology-preserving (trapezoidal) form on stereo pairs.

#include "dsp/fast_math.h"
#include "dsp/float64x2.h"

#include <cstddef>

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

    // The states are left alone, so the filter can be retuned between runs without a restart.
    // Quality must not be zero, as k is its reciprocal.
    void set(float64x2 new_cutoff, float64x2 new_quality) {
        cutoff = new_cutoff;
        quality = new_quality;
        const float64x2 arg = pi * cutoff * inv_rate;
        // Equal lanes share one tangent.
        g = arg.left() == arg.right() ? float64x2{fast_tan(arg.left())}
                                      : float64x2{fast_tan(arg.left()), fast_tan(arg.right())};
        k = 1.0 / quality;
        h = 1.0 / (1.0 + g * k + g * g);
    }

    float64x2 process(float64x2 x) {
        float64x2 y;
        process(&x, &y, 1);
        return y;
    }

    /// n samples of x into out (which may be x), the states held in registers.
    void process(const float64x2* x, float64x2* out, std::size_t n) {
        switch (mode) {
        case lowpass:
            return _run<lowpass>(x, out, n);
        case highpass:
            return _run<highpass>(x, out, n);
        case bandpass:
            return _run<bandpass>(x, out, n);
        case bandpass_scaled:
            return _run<bandpass_scaled>(x, out, n);
        case notch:
            return _run<notch>(x, out, n);
        default:
            return _run<lowpass>(x, out, n);
        }
    }

    /// The recursion on states held by the caller (in registers over a run): k + g, g and h as
    /// set() made them.
    struct Outputs {
        float64x2 hp, bp, lp;
    };
    [[gnu::always_inline]] static Outputs step(float64x2 x, float64x2 kg, float64x2 gg, float64x2 hh,
                                               float64x2& z1, float64x2& z2) {
        // Solves hp = x - k * bp - lp, where bp and lp themselves depend on hp. With g = k = 1, hh
        // = 1/3, zero states and x = 3, hp, bp and lp are all 1, and 3 - 1 - 1 gives hp back. Both
        // states become 2.
        const float64x2 hp = (x - kg * z1 - z2) * hh;
        const float64x2 bp = gg * hp + z1;
        z1 = bp + gg * hp;
        const float64x2 lp = gg * bp + z2;
        z2 = lp + gg * bp;
        return {hp, bp, lp};
    }

private:
    template <int Mode>
    void _run(const float64x2* x, float64x2* out, std::size_t n) {
        const float64x2 kg = k + g, gg = g, hh = h, kk = k;
        float64x2 z1 = s1, z2 = s2;
        for (std::size_t i = 0; i < n; ++i) {
            const Outputs o = step(x[i], kg, gg, hh, z1, z2);
            // The input is read before the store, so the notch also works when out is x.
            out[i] = Mode == lowpass           ? o.lp
                     : Mode == highpass        ? o.hp
                     : Mode == bandpass        ? o.bp
                     : Mode == bandpass_scaled ? kk * o.bp
                                               : x[i] - kk * o.bp;
        }
        s1 = z1;
        s2 = z2;
    }
};

} // namespace zpk
