/*
 * Builds analogue lowpass prototypes, maps a set to the z-plane for one cutoff and rate, and
 * expands its elements into biquad coefficients. make_prototypes fills the sets, bilinear_design
 * returns a transformed copy, and to_sections or first_order_section reads that copy. Sections are
 * scaled at z = 1, so they need the digital set, not a prototype.
 */
#include "dsp/pole_zero.h"

#include <cmath>
#include <limits>

namespace zpk {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double ten_degrees = 0.17453292519943295;

Pz_element pole_only(complex pole) {
    return {pole, complex{infinity, 0.0}};
}

void butterworth(Pole_zero_set& set, std::initializer_list<int> steps, double step_angle, bool real) {
    set = {};
    for (int k : steps) {
        // Angles start at the imaginary axis and go into the left half-plane: steps 1, 3, 5 of 15
        // degrees give 105, 135 and 165 degrees.
        const double theta = pi / 2.0 + double(k) * step_angle;
        set.complex_elements[set.complex_count++] = pole_only({std::cos(theta), std::sin(theta)});
    }
    if (real) {
        set.real_element = pole_only({-1.0, 0.0});
        set.has_real = true;
    }
}

complex bilinear(complex s, double t) {
    // The quotient tends to -1 as s grows, but computing it with infinities would give NaN.
    if (std::isinf(s.real()) && s.real() > 0.0)
        return {-1.0, 0.0};
    return (1.0 + s * t) / (1.0 - s * t);
}

Biquad_coeffs complex_section(const Pz_element& e, double q) {
    const double zr = e.zero.real(), pr = e.pole.real();
    const double zz = std::norm(e.zero), pp = std::norm(e.pole);
    const double s = q / ((1.0 - 2.0 * zr + zz) / (1.0 - 2.0 * pr + pp));
    return {s, -2.0 * zr * s, zz * s, 1.0, -2.0 * pr, pp};
}

Biquad_coeffs real_section(const Pz_element& e, double q) {
    const double p = e.pole.real();
    // Takes the zero to be at z = -1 without reading e.zero. With p = 0.5 and q = 1, s is 0.25 and
    // the gain at 0 Hz is 0.5 / 0.5 = 1.
    const double s = q * (1.0 - p) / 2.0;
    return {s, s, 0.0, 1.0, -p, 0.0};
}

} // namespace

void make_prototypes(Prototypes& out) {
    out.first_order = {};
    out.first_order.real_element = pole_only({-1.0, 0.0});
    out.first_order.has_real = true;

    butterworth(out.butterworth6, {1, 3, 5}, pi / 12.0, false);
    butterworth(out.butterworth9, {1, 3, 5, 7}, pi / 18.0, true);

    Pole_zero_set& ic = out.inverse_chebyshev9;
    ic = {};
    const double epsilon = 1.0 / std::sqrt(std::pow(10.0, 7.4) - 1.0);
    const double mu = std::asinh(1.0 / epsilon) / 9.0;
    for (int i = 0; i < 4; ++i) {
        const double theta = double(2 * i - 8) * ten_degrees;
        const double c = -std::sinh(mu) * std::cos(theta);
        const double d = std::cosh(mu) * std::sin(theta);
        const complex pole = complex{c, d} / (c * c + d * d);
        // 1 / cos of 10, 30, 50 and 70 degrees: zeros from about 1.015 to 2.92 rad/s, all beyond
        // the stopband edge.
        const complex zero{0.0, 1.0 / std::cos(double(2 * i + 1) * ten_degrees)};
        ic.complex_elements[ic.complex_count++] = {pole, zero};
    }
    ic.real_element = pole_only({1.0 / -std::sinh(mu), 0.0});
    ic.has_real = true;
    ic.epsilon = epsilon;
}

Pole_zero_set bilinear_design(int band_type, double cutoff, double sample_rate,
                              const Pole_zero_set& prototype) {
    Pole_zero_set out = prototype;
    out.band_type = band_type;
    // Prewarping puts 1 rad/s exactly on the cutoff: at a quarter of the rate t = 1, and s = j
    // maps to z = j.
    const double t = std::tan(pi * limit_design_frequency(cutoff, sample_rate) / sample_rate);
    for (std::size_t i = 0; i < out.complex_count; ++i) {
        out.complex_elements[i].pole = bilinear(prototype.complex_elements[i].pole, t);
        out.complex_elements[i].zero = bilinear(prototype.complex_elements[i].zero, t);
    }
    if (out.has_real) {
        out.real_element.pole = bilinear(prototype.real_element.pole, t);
        out.real_element.zero = bilinear(prototype.real_element.zero, t);
    }
    return out;
}

void to_sections(const Pole_zero_set& digital, Biquad* sections) {
    const std::size_t m = digital.section_count();
    // Equal shares: four sections and a gain of 16 give q = 2 each.
    const double q = std::pow(digital.gain, 1.0 / double(m));
    std::size_t i = 0;
    for (; i < digital.complex_count; ++i)
        sections[i].set(complex_section(digital.complex_elements[i], q));
    if (digital.has_real)
        sections[i].set(real_section(digital.real_element, q));
}

// has_real is not checked, so the set must hold a real element.
void first_order_section(const Pole_zero_set& digital, Biquad& section) {
    section.set(real_section(digital.real_element, std::pow(digital.gain, 1.0)));
}

} // namespace zpk
