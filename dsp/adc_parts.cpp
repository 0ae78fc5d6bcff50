/*
 * Filters, clips and quantises pairs of samples held in one two-lane value. A filter bank smooths
 * a type selector and runs either one group of biquad sections or two neighbouring groups,
 * blended; call set_designs after prepare, which returns the sections to pass-through. The clip
 * functions come with antiderivatives that the shaper uses to average over each step, so each pair
 * must stay together. The bank and the shaper carry state between samples, while the clip
 * functions and the mu-law quantiser keep none.
 */
#include "dsp/adc_parts.h"

#include "dsp/fast_math.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace hrvn {

Adc_designs Adc_designs::make(const zpk::Prototypes& p, double target_rate, float stage_rate) {
    const double sr = stage_rate;
    // The values follow the declaration order of Adc_designs. A target rate of 30000 puts the
    // designs near 15000, 12000, 18000 and 13620. The factors are floats widened to double, so a
    // plain 0.4 would give slightly different coefficients.
    return {zpk::bilinear_design(0, 0.5 * target_rate, sr, p.first_order),
            zpk::bilinear_design(0, double(0.4f) * target_rate, sr, p.butterworth6),
            zpk::bilinear_design(0, double(0.6f) * target_rate, sr, p.inverse_chebyshev9),
            zpk::bilinear_design(0, double(0.454f) * target_rate, sr, p.butterworth9)};
}

// Filter bank

void Filter_bank::prepare(float rate) {
    selector_.prepare(rate);
    for (zpk::Biquad& s : sections_)
        s.reset();
}

void Filter_bank::set_designs(const Adc_designs& d) {
    zpk::to_sections(d.butterworth6, &sections_[0]);
    zpk::to_sections(d.inverse_chebyshev9, &sections_[3]);
    zpk::to_sections(d.butterworth9, &sections_[8]);
    // Only the post bank uses section 13; _group never selects it for the other kind.
    if (kind_ == Kind::post)
        zpk::first_order_section(d.first_order, sections_[13]);
    using zpk::has_form;
    using F = zpk::Section_form;
    auto all = [this](std::size_t first, std::size_t count, F form) {
        bool ok = true;
        for (std::size_t i = first; i < first + count; ++i)
            ok = ok && has_form(sections_[i], form);
        return ok;
    };
    // Each flag confirms the section forms that the matching shaped call in _run names; when it is
    // false, the group takes the switch there instead. Sections 3 to 6 run as general either way,
    // so only section 7 is checked in that group.
    shaped_ = {all(0, 3, F::symmetric), all(7, 1, F::first_order),
               all(8, 4, F::symmetric) && all(12, 1, F::first_order), all(13, 1, F::first_order)};
}

Filter_bank::Group Filter_bank::_group(std::uint64_t type) const {
    if (kind_ == Kind::post) {
        if (type == 0)
            return {0, 0, true, true};
        if (type == 1)
            return {13, 1, false, true};
        type -= 2;
    }
    switch (type) {
    case 0:
        return {0, 3, false, true};
    case 1:
        return {3, 5, false, true};
    case 2:
        return {8, 5, false, true};
    default:
        return {};
    }
}

void Filter_bank::_run(std::uint64_t type, float64x2* x, std::size_t n) {
    const Group g = _group(type);
    if (g.pass)
        return;
    if (!g.exists) {
        std::fill(x, x + n, float64x2{0.0});
        return;
    }
    using F = zpk::Section_form;
    zpk::Biquad* s = &sections_[g.first];
    zpk::Biquad* const p[5] = {s, s + 1, s + 2, s + 3, s + 4};
    if (g.first == 0 && shaped_[0])
        return zpk::process_shaped_cascade<F::symmetric, F::symmetric, F::symmetric>(p, x, n);
    if (g.first == 3 && shaped_[1])
        return zpk::process_shaped_cascade<F::general, F::general, F::general, F::general, F::first_order>(
            p, x, n);
    if (g.first == 8 && shaped_[2])
        return zpk::process_shaped_cascade<F::symmetric, F::symmetric, F::symmetric, F::symmetric,
                                           F::first_order>(p, x, n);
    if (g.first == 13 && shaped_[3])
        return zpk::process_shaped_cascade<F::first_order>(p, x, n);
    switch (g.count) {
    case 1:
        s->process(x, n);
        break;
    case 3:
        zpk::process_cascade<3>({s, s + 1, s + 2}, x, n);
        break;
    case 5:
        zpk::process_cascade<5>({s, s + 1, s + 2, s + 3, s + 4}, x, n);
        break;
    default:
        for (std::size_t i = 0; i < g.count; ++i)
            s[i].process(x, n);
    }
}

double Filter_bank::_selected(double s) const {
    // The smoothed selector may only approach its target, so a value within 1e-7 of a whole number
    // counts as that number: 0.99999995 becomes 1 and runs one group, not two.
    const double r = s >= 0.0 ? std::floor(s + 0.5) : std::ceil(s - 0.5);
    return std::fabs(s - r) < double(1e-7f) ? r : s;
}

void Filter_bank::process(float64x2* x, std::size_t n) {
    constexpr std::size_t max_run = 256;
    // The scratch arrays hold 256 samples, so 600 run as 256, 256 and 88; the filter states carry
    // across the cuts.
    while (n > max_run) {
        process(x, max_run);
        x += max_run;
        n -= max_run;
    }
    if (selector_.at_rest(target_type)) {
        const double s = _selected(selector_.y);
        const std::uint64_t type = std::uint64_t(s);
        if (s == double(type)) {
            _run(type, x, n);
            return;
        }
    }
    // The selector does not depend on the signal: take its path over the whole run first.
    std::array<double, max_run> s;
    for (std::size_t k = 0; k < n; ++k)
        s[k] = _selected(selector_.process(target_type));
    auto type_of = [](double v) { return std::uint64_t(v); };
    const std::uint64_t type = type_of(s[0]);
    bool same_type = true, all_whole = true, none_whole = true;
    for (std::size_t k = 0; k < n; ++k) {
        same_type = same_type && type_of(s[k]) == type;
        const bool whole = s[k] - double(type_of(s[k])) == 0.0;
        all_whole = all_whole && whole;
        none_whole = none_whole && !whole;
    }
    if (same_type && all_whole) {
        _run(type, x, n);
    } else if (same_type && none_whole) {
        // _run works in place, so the upper group needs its own copy of the input. At 2.25 the
        // result is 0.75 of type 2 and 0.25 of type 3.
        std::array<float64x2, max_run> upper;
        std::copy(x, x + n, upper.begin());
        _run(type, x, n);
        _run(type + 1, upper.data(), n);
        for (std::size_t k = 0; k < n; ++k) {
            const double t = s[k] - double(type);
            x[k] = (1.0 - t) * x[k] + t * upper[k];
        }
    } else {
        // A whole selector value must not advance the upper group's filter states, so a run that
        // mixes whole and fractional values, or several types, goes sample by sample.
        for (std::size_t k = 0; k < n; ++k) {
            const std::uint64_t i = type_of(s[k]);
            const double t = s[k] - double(i);
            if (t == 0.0) {
                _run(i, &x[k], 1);
            } else {
                float64x2 upper = x[k];
                _run(i, &x[k], 1);
                _run(i + 1, &upper, 1);
                x[k] = (1.0 - t) * x[k] + t * upper;
            }
        }
    }
}

// Impulse train

Blit_osc::Blit_osc() {
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = zpk::fast_sin(zpk::two_pi * double(i) / 1023.0);
    std::copy(table.begin(), table.end(), wrapped.begin());
    // Gives position 1023 a right-hand neighbour for the interpolation.
    wrapped[1024] = table[0];
}

// Shapers

double soft_clip(double x) {
    const double c = std::clamp(x, -1.0, 1.0);
    const double c2 = c * c;
    return c - double(0.1768f) * (c2 * c2 * c);
}

double soft_clip_antiderivative(double x) {
    if (std::fabs(x) <= 1.0) {
        const double x2 = x * x;
        return x2 / 2.0 - double(0.1768f) * (x2 * x2 * x2) / 6.0;
    }
    // The constant joins the pieces at magnitude 1: 0.5 - 0.1768 / 6 and 0.8232 - 0.3526666 both
    // give about 0.47053. A jump there would show up as a spike in the shaper's quotient.
    return (x < 0.0 ? -1.0 : 1.0) * double(0.8232f) * x - double(0.3526666f);
}

double wide_clip(double x) {
    if (std::fabs(x) < 1.25) {
        const double x2 = x * x;
        // At 1.25 the fifth-order term is 0.25, so the curve reaches 1 with zero slope and meets
        // the clipped part smoothly.
        return x - double(0.08192f) * (x2 * x2 * x);
    }
    return x < 0.0 ? -1.0 : 1.0;
}

double wide_clip_antiderivative(double x) {
    if (std::fabs(x) < 1.25) {
        const double x2 = x * x;
        return x2 / 2.0 - double(0.08192f) * (x2 * x2 * x2) / 6.0;
    }
    return std::fabs(x) - double(0.5208333f);
}

float64x2 Adaa_shaper::process(float64x2 x) {
    double out[2];
    double integral[2];
    for (int lane = 0; lane < 2; ++lane) {
        const double v = x[lane];
        const double v1 = previous_input[lane];
        integral[lane] = antiderivative(v);
        // Where the step is too small to divide by, the shaper at the midpoint stands in.
        out[lane] = std::fabs(v - v1) > 1e-6 ? (integral[lane] - previous_integral[lane]) / (v - v1)
                                             : shape(0.5 * (v + v1));
    }
    previous_input = x;
    // The next call subtracts this, so it must come from the same antiderivative. The zeros set by
    // prepare fit because both antiderivatives here are 0 at 0.
    previous_integral = float64x2{integral[0], integral[1]};
    return float64x2{out[0], out[1]};
}

// Mu-law

namespace {

constexpr int mulaw_bias = 0x84;
constexpr int mulaw_clip = 32635;

constexpr std::array<std::int16_t, 256> make_mulaw_decoding() {
    std::array<std::int16_t, 256> t{};
    for (int code = 0; code < 256; ++code) {
        const int u = ~code & 0xff;
        const int exponent = (u >> 4) & 0x07;
        const int mantissa = u & 0x0f;
        const int magnitude = (((mantissa << 3) + mulaw_bias) << exponent) - mulaw_bias;
        t[std::size_t(code)] = std::int16_t((u & 0x80) ? -magnitude : magnitude);
    }
    return t;
}

constexpr std::array<std::int16_t, 256> mulaw_decoding = make_mulaw_decoding();

// Sample 1000 is biased to 1132, giving exponent 10 - 7 = 3, mantissa (1132 >> 6) & 15 = 1 and
// code 0xCE; the table decodes that to ((8 + 132) << 3) - 132 = 988.
std::uint8_t mulaw_encode(int sample) {
    const int sign = sample < 0 ? 0x80 : 0;
    int magnitude = sample < 0 ? -sample : sample;
    magnitude = std::min(magnitude, mulaw_clip) + mulaw_bias;
    const int exponent = std::clamp(int(zpk::fast_log2(double(magnitude))) - 7, 0, 7);
    const int mantissa = (magnitude >> (exponent + 3)) & 0x0f;
    return std::uint8_t(~(sign | (exponent << 4) | mantissa));
}

} // namespace

float64x2 mulaw_quantise(float64x2 v) {
    double out[2];
    for (int lane = 0; lane < 2; ++lane) {
        // Full scale comes back lower: 1.0 becomes 32768, is clipped by the encoder and decodes to
        // 32124, about 0.98.
        const int sample = int(std::clamp(v[lane], -1.0, 1.0) * 32768.0);
        out[lane] = double(mulaw_decoding[mulaw_encode(sample)]) / 32768.0;
    }
    return float64x2{out[0], out[1]};
}

} // namespace hrvn
