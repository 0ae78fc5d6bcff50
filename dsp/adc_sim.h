/*
 * Runs stereo or other T samples through the stages in place: drive and clip, quantiser,
 * anti-alias bank, sample-and-hold, post bank, makeup. prepare must come first, since it sets the
 * rate, builds the prototypes and ends by applying default parameters through set_params.
 * set_params stores targets and redesigns the filters, and process then moves the gains and the
 * held rate towards those targets. All state carries over from one call to the next, so a block
 * may be cut anywhere without restarting a stage.
 */
#pragma once
// The converter simulation: drive into a clip, quantisation, anti-alias filter, band-limited
// sample-and-hold at the grade's rate, post filter and makeup gain.

#include "dsp/adc_parts.h"
#include "dsp/float64x2.h"
#include "dsp/leaky_integrator.h"
#include "dsp/one_pole.h"
#include "dsp/pole_zero.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace hrvn {

struct Adc_params {
    double drive_gain = 1.0;      ///< linear
    double spare = 1.0;           ///< read by nothing
    double anti_alias_type = 0.0; ///< 0 .. 2 (Filter_bank)
    double target_rate = 44100.0; ///< sample-and-hold rate, Hz
    // Code 2 gives 16 bits and code 4 gives 24; code 0 gives 8, which selects mu-law instead of
    // even steps.
    double bit_code = 2.0;        ///< bit depth = code * 4 + 8
    double post_type = 0.0;       ///< 0 .. 4 (Filter_bank); 2 follows the anti-alias type
    double makeup_gain = 1.0;     ///< linear
};

/// T is the sample type; the product uses wvx::float64x2.
template <class T>
class Adc_sim {
public:
    static constexpr std::size_t max_run = 256; // samples per pass through the stages
    void prepare(float rate) {
        sample_rate_ = rate;
        anti_alias_.prepare(rate);
        post_.prepare(rate);
        const double leak = zpk::Leaky_integrator::leak_for(rate);
        // Differentiator and integrator restart together from zero, so the first sample is
        // differenced against silence and no old sum is left to decay.
        differentiator_ = {rate, leak, 0.0};
        blit_.sample_rate = rate;
        blit_.frequency = 440.0;
        blit_.phase = 0.0;
        blit_.increment = 0.0;
        blit_.set_frequency(440.0, double(rate));
        integrator_ = {rate, leak, 0.0};
        zpk::make_prototypes(prototypes_);
        mulaw_bits_ = level_bits_ = 24.0;
        clip_shaper_ = {rate, false, 0.0, 0.0, soft_clip, soft_clip_antiderivative};
        wide_shaper_ = {rate, false, 0.0, 0.0, wide_clip, wide_clip_antiderivative};
        clip_shaper_.prepare(rate);
        wide_shaper_.prepare(rate);
        drive_.prepare(rate);
        target_rate_.prepare(rate);
        makeup_.prepare(rate);
        // No real held rate equals -1, so the first pass with a still rate has to tune the
        // oscillator and the hold gain.
        tuned_rate_ = -1.0;
        // NaN compares unequal to everything, so the set_params call below makes new designs even
        // for an unchanged target rate. They depend on the sample rate too, which may just have
        // changed.
        designed_rate_ = std::nan("");
        // Parameters set before prepare are replaced by the defaults here, so the caller has to
        // set its own again afterwards.
        set_params(Adc_params{});
    }

    // Filter designs and bit depth take effect with the next sample processed, while drive, makeup
    // and held rate are only targets that their smoothers approach during process.
    void set_params(const Adc_params& p) {
        params_ = p;
        // The designs depend on the target rate alone: made again only when it moves.
        if (!(p.target_rate == designed_rate_)) {
            designed_rate_ = p.target_rate;
            designs_ = Adc_designs::make(prototypes_, p.target_rate, sample_rate_);
            anti_alias_.set_designs(designs_);
            post_.set_designs(designs_);
        }
        anti_alias_.target_type = p.anti_alias_type;
        // Following shifts the anti-alias types 0 .. 2 to the post types 2 .. 4; anti-alias type 1
        // gives post type 3.
        post_.target_type = p.post_type == 2.0 ? p.anti_alias_type + 2.0 : p.post_type;
        // The conversion drops any fraction: code 1.6 makes 14.4 and so 14 bits.
        mulaw_bits_ = level_bits_ = double(std::uint64_t(p.bit_code * 4.0 + 8.0));
    }

    T process(T x) {
        process(&x, 1);
        return x;
    }

    /// In place over n samples at the stage's rate.
    void process(T* x, std::size_t n) {
        // The stages keep per-sample values in arrays of max_run, so longer blocks are cut: 600
        // samples run as 256, 256 and 88.
        while (n > max_run) {
            process(x, max_run);
            x += max_run;
            n -= max_run;
        }
        _shape_and_quantise(x, n);
        anti_alias_.process(x, n);
        _sample_and_hold(x, n);
        post_.process(x, n);
        _makeup(x, n);
    }

    float sample_rate() const { return sample_rate_; }
    const Adc_params& params() const { return params_; }
    const Blit_osc& oscillator() const { return blit_; }
    double level_bits() const { return level_bits_; }
    const Filter_bank& anti_alias() const { return anti_alias_; }
    const Filter_bank& post() const { return post_; }
    const zpk::Prototypes& prototypes() const { return prototypes_; }

private:
    void _shape_and_quantise(T* x, std::size_t n) {
        const T drive_target{params_.drive_gain};
        std::array<T, max_run> gains;
        const bool drive_still = drive_.at_rest(drive_target);
        if (drive_still) {
            _shape_and_quantise(x, n, [g = drive_.y](std::size_t) { return g; });
        } else {
            drive_.process(drive_target, gains.data(), n);
            _shape_and_quantise(x, n, [&gains](std::size_t i) { return gains[i]; });
        }
    }
    /// gain(i) is the drive of sample i.
    template <class Gain>
    void _shape_and_quantise(T* x, std::size_t n, const Gain& gain) {
        // 16 bits give 65536 levels. The remainder keeps the shift count below the width of the
        // integer.
        const double levels = double(std::uint64_t(1) << (std::uint64_t(level_bits_) % 64));
        if (mulaw_bits_ == 8.0) {
            for (std::size_t i = 0; i < n; ++i)
                x[i] = mulaw_quantise(_clipped(gain(i) * x[i]));
        } else if (levels <= 1073741824.0) {
            // The rounding fits 32-bit integers.
            for (std::size_t i = 0; i < n; ++i)
                x[i] = _quantised(_clipped(gain(i) * x[i]), levels);
        } else {
            for (std::size_t i = 0; i < n; ++i)
                x[i] = _quantised_wide(_clipped(gain(i) * x[i]), levels);
        }
    }

    /// Hard clip to [-1, 1], then the fifth-order soft clip.
    static T _clipped(T x) {
        // The polynomial relies on this range: at 1 it gives 1 - 0.1768 = 0.8232, and its slope
        // there is still positive (about 0.116), so it never folds back.
        const T v = wvx::clamp(x, -1.0, 1.0);
        const T v2 = v * v;
        return v - double(0.1768f) * (v2 * v2 * v);
    }
    /// v (within [-1, 1] after the clip) to the nearest of levels - 1 steps, halves upward.
    static T _quantised(T v, double levels) {
        const double steps = levels - 1.0;
        // Adding levels keeps the sum positive, so that truncation rounds down for negative v as
        // well. With 4096 levels, v = -0.5 gives -2047.5 + 4096.5 = 2049, hence step -2047, and v
        // = 0.5 gives step 2048. At 2^30 levels the sum peaks at 2^31 - 0.5, just inside a signed
        // 32-bit integer.
        return (wvx::trunc_small(v * steps + levels + 0.5) - levels) * (1.0 / steps);
    }
    static T _quantised_wide(T v, double levels) {
        const double steps = levels - 1.0;
        const T scaled = v * steps + levels + 0.5;
        // Truncating in double, lane by lane, has no 32-bit limit.
        return (T{std::trunc(scaled.left()), std::trunc(scaled.right())} - levels) * (1.0 / steps);
    }

    void _sample_and_hold(T* x, std::size_t n) {
        const double rate = sample_rate_;
        const double target = params_.target_rate;
        std::array<double, max_run> pulses;
        std::array<double, max_run> gains; // rate / f
        const bool still = target_rate_.at_rest(target);
        if (still) {
            // The held rate stands still: the train runs with fixed M and P.
            const double f = target_rate_.y;
            if (f != tuned_rate_)
                _tune(f, rate);
            blit_.run(f, rate, pulses.data(), n);
        } else {
            // While the rate glides, every sample gets its own tuning, and its hold gain is saved
            // because the next _tune overwrites hold_gain_.
            for (std::size_t i = 0; i < n; ++i) {
                const double f = target_rate_.process(target);
                _tune(f, rate);
                blit_.run(f, rate, &pulses[i], 1);
                gains[i] = hold_gain_;
            }
        }
        T prev = differentiator_.state;
        T w = integrator_.state;
        const T leak = integrator_.leak;
        for (std::size_t i = 0; i < n; ++i) {
            const T a = x[i];
            const T d = (a - prev) * rate;
            prev = a;
            // The rate cancels: a rise of 0.5 adds 0.5 times the pulse to the leaking sum. A
            // steady input adds nothing, so w then only shrinks or holds by the leak.
            w = (d * pulses[i]) / rate + leak * w;
            // gains is filled only while the rate moves, so it must not be read when still.
            x[i] = (still ? hold_gain_ : gains[i]) * w;
        }
        differentiator_.state = prev;
        integrator_.state = w;
    }

    // These three change together, because the still path compares tuned_rate_ alone to decide
    // whether the oscillator and hold_gain_ are current. The held rate must not be zero; 24000 Hz
    // at 48000 Hz gives a gain of 2.
    void _tune(double f, double rate) {
        tuned_rate_ = f;
        blit_.set_frequency(f, rate);
        hold_gain_ = rate / f;
    }

    void _makeup(T* x, std::size_t n) {
        const T target{params_.makeup_gain};
        if (makeup_.at_rest(target)) {
            const T g = makeup_.y;
            for (std::size_t i = 0; i < n; ++i)
                x[i] = x[i] * g;
        } else {
            std::array<T, max_run> g;
            makeup_.process(target, g.data(), n);
            for (std::size_t i = 0; i < n; ++i)
                x[i] = x[i] * g[i];
        }
    }

    float sample_rate_ = 48000.0f;
    Adc_params params_{};
    zpk::Prototypes prototypes_{};
    Adaa_shaper clip_shaper_{};
    Adaa_shaper wide_shaper_{};
    Filter_bank anti_alias_{Filter_bank::Kind::anti_alias};
    zpk::Leaky_integrator differentiator_{};
    Blit_osc blit_{};
    zpk::Leaky_integrator integrator_{};
    double mulaw_bits_ = 24.0;
    double level_bits_ = 16.0;
    Filter_bank post_{Filter_bank::Kind::post};
    zpk::One_pole<T> drive_{T{1.0}};
    zpk::One_pole<double> target_rate_{44100.0};
    zpk::One_pole<T> makeup_{T{1.0}};

    Adc_designs designs_{};
    double designed_rate_ = 0.0; // target rate of the current designs
    double tuned_rate_ = -1.0;   // held rate the oscillator was last set for
    double hold_gain_ = 1.0;     // rate / f
};

} // namespace hrvn
