#pragma once
// Second-order section in transposed direct form II on stereo pairs, and the cookbook designs.

#include "dsp/fast_math.h"
#include "dsp/float64x2.h"

#include <array>
#include <cstddef>
#include <utility>

namespace zpk {

using wvx::float64x2;

/// Six coefficients of one section for one lane; a0 not yet divided out unless a design says so.
struct Biquad_coeffs {
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, a1 = 0.0, a2 = 0.0;
};

/// All six divided by a0 (as a multiplication by its reciprocal), so that a0 becomes 1.
inline Biquad_coeffs normalized(const Biquad_coeffs& c) {
    const double r = 1.0 / c.a0;
    return {c.b0 * r, c.b1 * r, c.b2 * r, 1.0, c.a1 * r, c.a2 * r};
}

struct Biquad {
    float64x2 b0{1.0}, b1{0.0}, b2{0.0}, a0{1.0}, a1{0.0}, a2{0.0};
    float64x2 s1{0.0}, s2{0.0};

    /// Pass-through, states cleared.
    void reset() { *this = Biquad{}; }
    void clear_state() { s1 = s2 = 0.0; }

    /// Same normalized coefficients in both lanes; the states are kept.
    void set(const Biquad_coeffs& c) { set(c, c); }
    void set(const Biquad_coeffs& left, const Biquad_coeffs& right) {
        b0 = {left.b0, right.b0};
        b1 = {left.b1, right.b1};
        b2 = {left.b2, right.b2};
        a0 = {left.a0, right.a0};
        a1 = {left.a1, right.a1};
        a2 = {left.a2, right.a2};
    }

    /// The coefficients and states in registers over a run, for loops that do more per sample.
    struct Registers {
        float64x2 c0, c1, c2, d1, d2;
        float64x2 z1, z2;

        [[gnu::always_inline]] float64x2 step(float64x2 v) {
            const float64x2 y = c0 * v + z1;
            z1 = c1 * v - d1 * y + z2;
            z2 = c2 * v - d2 * y;
            return y;
        }
    };
    Registers registers() const { return {b0, b1, b2, a1, a2, s1, s2}; }
    void keep(const Registers& r) {
        s1 = r.z1;
        s2 = r.z2;
    }

    /// In place over n samples.
    void process(float64x2* x, std::size_t n) { process(x, x, n); }
    /// Out of place over n samples.
    void process(const float64x2* in, float64x2* out, std::size_t n) {
        Registers r = registers();
        for (std::size_t i = 0; i < n; ++i)
            out[i] = r.step(in[i]);
        keep(r);
    }
    float64x2 process(float64x2 x) {
        process(&x, 1);
        return x;
    }

    /// Largest state magnitude of both lanes: zero once the section has rung out.
    double state_peak() const {
        const float64x2 m = wvx::max(wvx::abs(s1), wvx::abs(s2));
        return m.left() > m.right() ? m.left() : m.right();
    }
};

/// What a section's coefficients allow to leave out.
enum class Section_form {
    general,
    symmetric,   ///< b2 = b0 and b1 = 2 b0: zeros at z = -1 (lowpass designs)
    first_order, ///< b2 = a2 = 0
};

/// True when the section has that form exactly, in both lanes.
inline bool has_form(const Biquad& s, Section_form f) {
    switch (f) {
    case Section_form::symmetric:
        return s.b2 == s.b0 && s.b1 == s.b0 + s.b0;
    case Section_form::first_order:
        return s.b2 == float64x2{0.0} && s.a2 == float64x2{0.0};
    default:
        return true;
    }
}

namespace detail {

/// One sample through one section of a known form; the same results as the general recursion.
template <Section_form F>
[[gnu::always_inline]] inline float64x2 section_step(const float64x2* c, float64x2& s1, float64x2& s2,
                                                     float64x2 v) {
    if constexpr (F == Section_form::symmetric) {
        const float64x2 t = c[0] * v;
        const float64x2 y = t + s1;
        s1 = (t + t) - c[3] * y + s2;
        s2 = t - c[4] * y;
        return y;
    } else if constexpr (F == Section_form::first_order) {
        // s2 stays 0 (b2 v - a2 y with both zero), so it is not added.
        const float64x2 y = c[0] * v + s1;
        s1 = c[1] * v - c[3] * y;
        s2 = 0.0;
        return y;
    } else {
        const float64x2 y = c[0] * v + s1;
        s1 = c[1] * v - c[3] * y + s2;
        s2 = c[2] * v - c[4] * y;
        return y;
    }
}

template <Section_form... Forms, std::size_t... I>
[[gnu::always_inline]] inline float64x2 cascade_step(const float64x2 (*c)[5], float64x2* s1, float64x2* s2,
                                                     float64x2 v, std::index_sequence<I...>) {
    ((v = section_step<Forms>(c[I], s1[I], s2[I], v)), ...);
    return v;
}

} // namespace detail

/// x through sections of the given forms in series, sample by sample, the states held in registers.
template <Section_form... Forms>
void process_shaped_cascade(Biquad* const* sections, float64x2* x, std::size_t n) {
    constexpr std::size_t count = sizeof...(Forms);
    float64x2 c[count][5];
    float64x2 s1[count], s2[count];
    for (std::size_t k = 0; k < count; ++k) {
        const Biquad& b = *sections[k];
        c[k][0] = b.b0;
        c[k][1] = b.b1;
        c[k][2] = b.b2;
        c[k][3] = b.a1;
        c[k][4] = b.a2;
        s1[k] = b.s1;
        s2[k] = b.s2;
    }
    for (std::size_t i = 0; i < n; ++i)
        x[i] = detail::cascade_step<Forms...>(c, s1, s2, x[i], std::make_index_sequence<count>{});
    for (std::size_t k = 0; k < count; ++k) {
        sections[k]->s1 = s1[k];
        sections[k]->s2 = s2[k];
    }
}

namespace detail {

/// One general form for each index.
template <std::size_t... I>
void process_general_cascade(Biquad* const* sections, float64x2* x, std::size_t n,
                             std::index_sequence<I...>) {
    process_shaped_cascade<(static_cast<void>(I), Section_form::general)...>(sections, x, n);
}

} // namespace detail

/// x through N sections in series, sample by sample, with the states held in registers: the same
/// results as running each section over the block in turn.
template <std::size_t N>
void process_cascade(const std::array<Biquad*, N>& sections, float64x2* x, std::size_t n) {
    detail::process_general_cascade(sections.data(), x, n, std::make_index_sequence<N>{});
}

/// Design frequencies are held below half the rate, so that no design leaves the unit circle.
inline double limit_design_frequency(double frequency, double sample_rate) {
    const double top = 0.49 * sample_rate;
    return frequency > top ? top : frequency;
}

/// The angle, cosine and sine of a cookbook design; sample_rate is the stage's single-precision rate.
struct Cookbook_angle {
    double cos_w0, sin_w0;
};
inline Cookbook_angle cookbook_angle(double frequency, float sample_rate) {
    const double sr = sample_rate;
    const double w0 = two_pi * limit_design_frequency(frequency, sr) / sr;
    return {fast_cos(w0), fast_sin(w0)};
}

/// Cookbook lowpass from its alpha (sin w0 / (2 Q)), undivided.
inline Biquad_coeffs lowpass_from(const Cookbook_angle& w, double alpha) {
    const double k = 1.0 - w.cos_w0;
    return {k * 0.5, k, k * 0.5, 1.0 + alpha, -2.0 * w.cos_w0, 1.0 - alpha};
}
/// Cookbook highpass from its alpha, undivided.
inline Biquad_coeffs highpass_from(const Cookbook_angle& w, double alpha) {
    const double k = 1.0 + w.cos_w0;
    return {k * 0.5, -k, k * 0.5, 1.0 + alpha, -2.0 * w.cos_w0, 1.0 - alpha};
}

inline Biquad_coeffs design_lowpass(double frequency, double q, float sample_rate) {
    const Cookbook_angle w = cookbook_angle(frequency, sample_rate);
    return lowpass_from(w, w.sin_w0 / (2.0 * q));
}
inline Biquad_coeffs design_highpass(double frequency, double q, float sample_rate) {
    const Cookbook_angle w = cookbook_angle(frequency, sample_rate);
    return highpass_from(w, w.sin_w0 / (2.0 * q));
}

/// Peak and shelf amplitude A = 10^(gain / 40).
inline double cookbook_amplitude(double gain_db) {
    return fast_exp2(gain_db / 40.0 * 3.321928129817963);
}

inline Biquad_coeffs design_peaking(double frequency, double q, double gain_db, float sample_rate) {
    const Cookbook_angle w = cookbook_angle(frequency, sample_rate);
    const double alpha = w.sin_w0 / (2.0 * q);
    const double a = cookbook_amplitude(gain_db);
    return {1.0 + alpha * a, -2.0 * w.cos_w0, 1.0 - alpha * a,
            1.0 + alpha / a, -2.0 * w.cos_w0, 1.0 - alpha / a};
}

inline Biquad_coeffs design_low_shelf(double frequency, double q, double gain_db, float sample_rate) {
    const Cookbook_angle w = cookbook_angle(frequency, sample_rate);
    const double alpha = w.sin_w0 / (2.0 * q);
    const double a = cookbook_amplitude(gain_db);
    const double s = 2.0 * std::sqrt(a) * alpha;
    const double c = w.cos_w0;
    return {a * ((a + 1.0) - (a - 1.0) * c + s), 2.0 * a * ((a - 1.0) - (a + 1.0) * c),
            a * ((a + 1.0) - (a - 1.0) * c - s), (a + 1.0) + (a - 1.0) * c + s,
            -2.0 * ((a - 1.0) + (a + 1.0) * c),  (a + 1.0) + (a - 1.0) * c - s};
}

inline Biquad_coeffs design_high_shelf(double frequency, double q, double gain_db, float sample_rate) {
    const Cookbook_angle w = cookbook_angle(frequency, sample_rate);
    const double alpha = w.sin_w0 / (2.0 * q);
    const double a = cookbook_amplitude(gain_db);
    const double s = 2.0 * std::sqrt(a) * alpha;
    const double c = w.cos_w0;
    return {a * ((a + 1.0) + (a - 1.0) * c + s), -2.0 * a * ((a - 1.0) + (a + 1.0) * c),
            a * ((a + 1.0) + (a - 1.0) * c - s), (a + 1.0) - (a - 1.0) * c + s,
            2.0 * ((a - 1.0) - (a + 1.0) * c),   (a + 1.0) - (a - 1.0) * c - s};
}

} // namespace zpk
