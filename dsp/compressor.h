#pragma once
// The slam compressor: one amount sets ratio, curve shape above the knee and output factor; the level
// blends a peak follower with a two-filter detector.

#include "dsp/biquad.h"
#include "dsp/fast_math.h"
#include "dsp/float64x2.h"
#include "dsp/one_pole.h"
#include "dsp/svf.h"

#include <cstddef>

namespace hrvn {

using wvx::float64x2;

struct Compressor_settings {
    double input_gain = 1.0; ///< linear
    double amount = 0.0;     ///< 0 .. 1
    double attack_ms = 0.5;
    double release_ms = 50.0;
    double detector_mix = 1.0; ///< 0: detector only, 1: peak follower only
    double makeup = 1.0;       ///< linear
    double wet = 1.0;          ///< 0 .. 1
};

/// Follows the rectified signal with two state-variable lowpasses and smooths their maximum.
class Detector {
public:
    void prepare(float rate);
    /// Follower cutoffs 1 / time, held between 1 Hz and 0.49 of the rate.
    void set_times(double attack_ms, double release_ms);
    float64x2 process(float64x2 v) {
        float64x2 out;
        process(&v, &out, 1);
        return out;
    }
    /// The detector's level for each of n samples.
    void process(const float64x2* v, float64x2* out, std::size_t n);

    /// Both followers (lowpass, never switched), their smoothing lowpass and the scaling, every
    /// coefficient and state in registers over a run.
    struct Registers {
        float64x2 kga, ga, ha, kgr, gr, hr;
        float64x2 a1, a2, r1, r2;
        zpk::Biquad::Registers smooth;

        /// The level for the input v.
        [[gnu::always_inline]] float64x2 step(float64x2 v) {
            const float64x2 u = wvx::abs(v);
            const float64x2 ya = zpk::Svf::step(u, kga, ga, ha, a1, a2).lp;
            const float64x2 yr = zpk::Svf::step(u, kgr, gr, hr, r1, r2).lp;
            return wvx::clamp(zpk::half_pi * smooth.step(wvx::max(ya, yr)), 0.0, 1.0);
        }
    };
    Registers registers() const;
    void keep(const Registers& r);

    const zpk::Svf& attack_follower() const { return attack_; }
    const zpk::Svf& release_follower() const { return release_; }

private:
    float sample_rate_ = 48000.0f;
    zpk::Svf attack_{};
    zpk::Svf release_{};
    zpk::Biquad lowpass_{};
    double attack_ms_ = -1.0, release_ms_ = -1.0; // the times the followers are tuned to
};

class Compressor {
public:
    Compressor_settings settings{};

    void prepare(float rate);
    void set_envelope_times(double attack_ms, double release_ms);
    Detector& detector() { return detector_; }

    float64x2 process(float64x2 x) {
        process(&x, 1);
        return x;
    }
    void process(float64x2* x, std::size_t n);

    /// The gain curve's two parts at the knee, for a ratio R and lower exponent L; T is double or a
    /// pair. Processing takes the middle part of the curve as lower_segment(E) / E, the upper as
    /// upper_segment(E) / E times lower_segment(K2) / upper_segment(K2).
    template <class T>
    static T lower_segment(T level, T lower_exponent, T ratio) {
        return lower_from_power(zpk::fast_pow(level - knee_low, lower_exponent), ratio);
    }
    /// lower_segment from its power (level - K1)^L, for a caller that takes one power for both parts.
    template <class T>
    static T lower_from_power(T power, T ratio) {
        return power / ratio + knee_low;
    }
    template <class T>
    static T upper_segment(T level, T upper_exponent) {
        return zpk::fast_pow(level / knee_high, upper_exponent);
    }

    static constexpr double knee_low = double(0.00071f);
    static constexpr double knee_high = double(0.596f);

private:
    struct Curve {
        double ratio = 1.0, upper = double(0.1f), output = 1.0, lower = 1.0;
        double knee_factor = 1.0; // makes the curve continuous at the upper knee
    };
    void _set_curve(double amount);
    template <bool Moving, bool Plain>
    void _run(float64x2* x, const float64x2* gains, std::size_t n);

    float sample_rate_ = 48000.0f;
    // envelope
    float envelope_rate_ = 48000.0f;
    float64x2 attack_coeff_{0.0}, release_coeff_{0.0};
    float64x2 smoothed_{0.0}, peak_{0.0};
    double envelope_attack_ms_ = -1.0, envelope_release_ms_ = -1.0;

    Detector detector_{};
    Curve curve_{};
    double curve_amount_ = 0.0;
    bool curve_valid_ = false;
    zpk::One_pole<float64x2> input_gain_{float64x2{1.0}};
    zpk::One_pole<double> amount_{0.0};
    zpk::One_pole<float64x2> makeup_{float64x2{1.0}};
};

} // namespace hrvn
