#include "dsp/compressor.h"

#include "dsp/fast_math.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace hrvn {

using wvx::select;
using zpk::fast_exp;

// Detector

void Detector::prepare(float rate) {
    sample_rate_ = rate;
    attack_.prepare(rate);
    release_.prepare(rate);
    lowpass_.reset();
    const zpk::Cookbook_angle w = zpk::cookbook_angle(1000.0, rate);
    lowpass_.set(zpk::normalized(zpk::lowpass_from(w, w.sin_w0)));
    attack_ms_ = release_ms_ = -1.0;
    set_times(1.0, 100.0);
}

void Detector::set_times(double attack_ms, double release_ms) {
    if (attack_ms == attack_ms_ && release_ms == release_ms_)
        return;
    attack_ms_ = attack_ms;
    release_ms_ = release_ms;
    const double top = std::min(double(sample_rate_ * 0.5f), 0.49 * double(sample_rate_));
    // Below 2 Hz the ceiling lies under the floor of 1 Hz: then the ceiling wins.
    auto cutoff = [top](double ms) { return std::min(std::max(1.0 / (ms * double(0.001f)), 1.0), top); };
    const double fa = cutoff(attack_ms);
    const double fr = cutoff(release_ms);
    attack_.set(fa, 0.5);
    release_.set(fr, 0.5);
}

Detector::Registers Detector::registers() const {
    return {attack_.k + attack_.g,
            attack_.g,
            attack_.h,
            release_.k + release_.g,
            release_.g,
            release_.h,
            attack_.s1,
            attack_.s2,
            release_.s1,
            release_.s2,
            lowpass_.registers()};
}

void Detector::keep(const Registers& r) {
    attack_.s1 = r.a1;
    attack_.s2 = r.a2;
    release_.s1 = r.r1;
    release_.s2 = r.r2;
    lowpass_.keep(r.smooth);
}

void Detector::process(const float64x2* v, float64x2* out, std::size_t n) {
    Registers r = registers();
    for (std::size_t i = 0; i < n; ++i)
        out[i] = r.step(v[i]);
    keep(r);
}

// Compressor

void Compressor::prepare(float rate) {
    sample_rate_ = rate;
    envelope_rate_ = rate;
    smoothed_ = peak_ = 0.0;
    envelope_attack_ms_ = envelope_release_ms_ = -1.0;
    set_envelope_times(1.0, 100.0);
    detector_.prepare(rate);
    input_gain_.prepare(rate);
    amount_.prepare(rate);
    makeup_.prepare(rate);
    settings = Compressor_settings{};
    set_envelope_times(0.5, 50.0);
    detector_.set_times(0.5, 50.0);
    curve_valid_ = false;
}

void Compressor::set_envelope_times(double attack_ms, double release_ms) {
    if (attack_ms == envelope_attack_ms_ && release_ms == envelope_release_ms_)
        return;
    envelope_attack_ms_ = attack_ms;
    envelope_release_ms_ = release_ms;
    const double rate = envelope_rate_;
    attack_coeff_ = fast_exp(-1.0 / (attack_ms * double(0.001f) * rate));
    release_coeff_ = fast_exp(-1.0 / (release_ms * double(0.001f) * rate));
}

namespace {
// The upper segment at the upper knee: the same for every exponent, since K2 / K2 = 1.
const double upper_at_knee = Compressor::upper_segment(Compressor::knee_high, 0.0);
} // namespace

void Compressor::_set_curve(double am) {
    if (curve_valid_ && am == curve_amount_)
        return;
    curve_valid_ = true;
    curve_amount_ = am;
    Curve& c = curve_;
    c.upper = double(0.1f) - double(0.2f) * am;
    c.ratio = am * double(254.8f) + double(1.2f);
    c.lower = 1.0 - c.ratio * 0.001953125;
    const double r = c.ratio;
    c.output = r <= 4.0    ? r
               : r <= 8.0  ? (r - 4.0) * 0.75 + 4.0
               : r <= 32.0 ? (r - 8.0) * 0.5625 + 7.0
                           : (r - 32.0) * 0.421875 + 20.5;
    // lower_segment(K2) / upper_segment(K2).
    c.knee_factor = lower_segment(knee_high, c.lower, c.ratio) / upper_at_knee;
}

void Compressor::process(float64x2* x, std::size_t n) {
    constexpr std::size_t max_run = 128;
    while (n > 0) {
        const std::size_t m = std::min(n, max_run);
        std::array<float64x2, max_run> gains;
        const float64x2 gain_target{settings.input_gain};
        const bool gain_still = input_gain_.at_rest(gain_target);
        if (!gain_still)
            input_gain_.process(gain_target, gains.data(), m);
        const float64x2* moving_gains = gain_still ? nullptr : gains.data();
        const bool plain = gain_still && input_gain_.y == float64x2{1.0} && settings.wet == 1.0;
        if (amount_.at_rest(settings.amount) && makeup_.at_rest(float64x2{settings.makeup}) && gain_still)
            plain ? _run<false, true>(x, moving_gains, m) : _run<false, false>(x, moving_gains, m);
        else
            plain ? _run<true, true>(x, moving_gains, m) : _run<true, false>(x, moving_gains, m);
        x += m;
        n -= m;
    }
}

namespace {

/// The curve for two amounts at once, lane by lane the arithmetic of _set_curve: what the middle
/// segment needs, then what the upper one needs besides.
struct Curve_pair {
    float64x2 ratio, output, lower;
};
struct Upper_pair {
    float64x2 upper, knee_factor;
};

Curve_pair curve_pair(float64x2 am) {
    using wvx::less_equal;
    Curve_pair c;
    c.ratio = am * double(254.8f) + double(1.2f);
    c.lower = 1.0 - c.ratio * 0.001953125;
    const float64x2 r = c.ratio;
    c.output =
        select(less_equal(r, 4.0), r,
               select(less_equal(r, 8.0), (r - 4.0) * 0.75 + 4.0,
                      select(less_equal(r, 32.0), (r - 8.0) * 0.5625 + 7.0, (r - 32.0) * 0.421875 + 20.5)));
    return c;
}

Upper_pair upper_pair(float64x2 am, const Curve_pair& c) {
    return {double(0.1f) - double(0.2f) * am,
            Compressor::lower_segment<float64x2>(Compressor::knee_high, c.lower, c.ratio) / upper_at_knee};
}

} // namespace

template <bool Moving, bool Plain>
void Compressor::_run(float64x2* x, const float64x2* gains, std::size_t n) {
    const Compressor_settings& s = settings;
    const float64x2 makeup_target{s.makeup};
    const double mix = std::sqrt(std::clamp(s.detector_mix, 0.0, 1.0));
    const float64x2 k1{knee_low};
    const float64x2 k2{knee_high};
    const float64x2 floor_level{double(1e-7f)};
    const float64x2 a = attack_coeff_, r = release_coeff_;
    const float64x2 one_minus_a = 1.0 - a, one_minus_r = 1.0 - r;
    const double wet = s.wet, dry = 1.0 - s.wet;
    const float64x2 gi_still = input_gain_.y;
    constexpr std::size_t max_run = 128;

    // The level for every sample first: neither the envelope nor the detector depends on the curve.
    std::array<float64x2, max_run> levels;
    float64x2 p = peak_, q = smoothed_, highest{0.0};
    Detector::Registers detector = detector_.registers();
    for (std::size_t i = 0; i < n; ++i) {
        const float64x2 gi = Moving && gains ? gains[i] : gi_still;
        const float64x2 v = Plain ? x[i] : gi * x[i]; // Plain: times an input gain of 1
        const float64x2 det = wvx::max(detector.step(v), floor_level);
        const float64x2 lv = wvx::abs(v);
        p = wvx::max(lv, one_minus_r * lv + r * p);
        q = one_minus_a * p + a * q;
        const float64x2 w = wvx::max(q, floor_level);
        levels[i] = (1.0 - mix) * det + mix * w;
        highest = wvx::max(highest, levels[i]);
    }
    detector_.keep(detector);
    peak_ = p;
    smoothed_ = q;
    // Only a level at the upper knee or above takes the upper segment.
    const bool upper_needed = !(highest.left() < knee_high && highest.right() < knee_high);

    if (!Moving)
        _set_curve(amount_.y);
    Curve c = curve_;
    float64x2 mk = makeup_.y;

    // While the amount moves, its curve for every sample, two samples at a time.
    // One array per value, so that a pair of samples' values is stored as it comes.
    alignas(16) std::array<double, max_run + 1> ratios, uppers, outputs, lowers, knees;
    std::array<float64x2, max_run> makeups;
    if (Moving) {
        std::array<double, max_run + 2> am;
        amount_.process(s.amount, am.data(), n);
        makeup_.process(makeup_target, makeups.data(), n);
        am[n] = am[n - 1];
        am[n + 1] = am[n - 1];
        auto put = [](std::array<double, max_run + 1>& to, std::size_t i, float64x2 v) {
            std::memcpy(&to[i], &v, sizeof v);
        };
        for (std::size_t i = 0; i < n; i += 2) {
            const float64x2 pair{am[i], am[i + 1]};
            const Curve_pair cp = curve_pair(pair);
            put(ratios, i, cp.ratio);
            put(outputs, i, cp.output);
            put(lowers, i, cp.lower);
            if (upper_needed) {
                const Upper_pair up = upper_pair(pair, cp);
                put(uppers, i, up.upper);
                put(knees, i, up.knee_factor);
            }
        }
        curve_valid_ = false;
    }
    auto curve_at = [&](std::size_t i) {
        if (Moving) {
            c = {ratios[i], upper_needed ? uppers[i] : 0.0, outputs[i], lowers[i],
                 upper_needed ? knees[i] : 0.0};
            mk = makeups[i];
        }
    };
    auto apply = [&](std::size_t i, float64x2 gain) {
        if (Plain) {
            x[i] = mk * c.output * gain * x[i]; // times an input gain of 1 and a wet of 1, plus 0 times dry
        } else {
            const float64x2 gi = Moving && gains ? gains[i] : gi_still;
            x[i] = mk * c.output * gain * gi * x[i] * wet + dry * x[i];
        }
    };
    // The middle segment; below the lower knee the gain is 1, which the middle segment at the knee
    // itself gives exactly: (0 / ratio + k1) / k1.
    auto middle = [&](float64x2 e) {
        const float64x2 em = wvx::max(e, k1);
        return lower_segment<float64x2>(em, c.lower, c.ratio) / em;
    };
    // The upper segment's gain from its power.
    auto upper = [&](float64x2 power, float64x2 e) { return (power / e) * c.knee_factor; };

    if (!upper_needed) {
        for (std::size_t i = 0; i < n; ++i) {
            curve_at(i);
            apply(i, middle(levels[i]));
        }
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        curve_at(i);
        const float64x2 e = levels[i];
        // The middle segment below the upper knee, the upper segment above it.
        const wvx::mask64x2 below_k2 = wvx::less(e, k2);
        if (wvx::all(below_k2)) {
            apply(i, middle(e));
        } else if (!wvx::any(below_k2)) {
            apply(i, upper(upper_segment<float64x2>(e, c.upper), e));
        } else {
            // The lanes on either side: one power per lane, of its own segment's base and exponent.
            const float64x2 em = wvx::max(e, k1);
            const float64x2 pw = zpk::fast_pow(select(below_k2, em - k1, e / k2),
                                               select(below_k2, float64x2{c.lower}, float64x2{c.upper}));
            apply(i, select(below_k2, lower_from_power<float64x2>(pw, c.ratio) / em, upper(pw, e)));
        }
    }
}

} // namespace hrvn
