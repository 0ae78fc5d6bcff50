#include "dsp/compressor.h"

#include "dsp/fast_math.h"

#include <algorithm>
#include <cmath>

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
    const double fa = std::clamp(1.0 / (attack_ms * double(0.001f)), 1.0, top);
    const double fr = std::clamp(1.0 / (release_ms * double(0.001f)), 1.0, top);
    attack_.set(fa, 0.5);
    release_.set(fr, 0.5);
}

float64x2 Detector::process(float64x2 v) {
    const float64x2 u = wvx::abs(v);
    const float64x2 y = wvx::max(attack_.process(u), release_.process(u));
    const float64x2 z = lowpass_.process(y);
    return wvx::clamp(zpk::half_pi * z, 0.0, 1.0);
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
// The knee values depend on the amount alone; these parts of them on nothing.
const double log2_knee_span = zpk::fast_log2(Compressor::knee_high - Compressor::knee_low);
const double upper_at_knee = Compressor::upper_segment(Compressor::knee_high, 0.0);
} // namespace

double Compressor::lower_segment(double level, double lower_exponent, double ratio) {
    return zpk::fast_pow(level - knee_low, lower_exponent) / ratio + knee_low;
}

double Compressor::upper_segment(double level, double upper_exponent) {
    return zpk::fast_pow(level / knee_high, upper_exponent);
}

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
    // lower_segment(K2) / upper_segment(K2), where K2 / K2 = 1 makes the upper segment a constant.
    c.knee_factor = (zpk::fast_exp2(c.lower * log2_knee_span) / c.ratio + knee_low) / upper_at_knee;
}

void Compressor::process(float64x2* x, std::size_t n) {
    const Compressor_settings& s = settings;
    const float64x2 gain_target{s.input_gain};
    const float64x2 makeup_target{s.makeup};
    const bool gain_still = input_gain_.at_rest(gain_target);
    const bool amount_still = amount_.at_rest(s.amount);
    const bool makeup_still = makeup_.at_rest(makeup_target);
    const double mix = std::sqrt(std::clamp(s.detector_mix, 0.0, 1.0));
    const float64x2 k1{knee_low};
    const float64x2 k2{knee_high};
    const float64x2 floor_level{double(1e-7f)};
    const float64x2 a = attack_coeff_, r = release_coeff_;
    const float64x2 one_minus_a = 1.0 - a, one_minus_r = 1.0 - r;
    const double wet = s.wet, dry = 1.0 - s.wet;
    if (amount_still)
        _set_curve(amount_.y);

    float64x2 p = peak_, q = smoothed_;
    for (std::size_t i = 0; i < n; ++i) {
        const float64x2 gi = gain_still ? input_gain_.y : input_gain_.process(gain_target);
        if (!amount_still)
            _set_curve(amount_.process(s.amount));
        const Curve& c = curve_;
        const float64x2 v = gi * x[i];

        const float64x2 level = wvx::abs(v);
        p = wvx::max(level, one_minus_r * level + r * p);
        q = one_minus_a * p + a * q;
        const float64x2 w = wvx::max(q, floor_level);
        const float64x2 det = wvx::max(detector_.process(v), floor_level);
        const float64x2 e = (1.0 - mix) * det + mix * w;

        // One power per lane: the middle segment below the upper knee, the upper segment above it.
        const wvx::mask64x2 below_k2 = wvx::less(e, k2);
        const float64x2 base = select(below_k2, e - k1, e / k2);
        const float64x2 exponent = select(below_k2, float64x2{c.lower}, float64x2{c.upper});
        const float64x2 pw = zpk::fast_pow(base, exponent);
        const float64x2 middle = (pw / c.ratio + k1) / e;
        const float64x2 upper = (pw / e) * c.knee_factor;
        const float64x2 gain = select(wvx::less(e, k1), float64x2{1.0}, select(below_k2, middle, upper));

        const float64x2 mk = makeup_still ? makeup_.y : makeup_.process(makeup_target);
        x[i] = mk * c.output * gain * gi * x[i] * wet + dry * x[i];
    }
    peak_ = p;
    smoothed_ = q;
}

} // namespace hrvn
