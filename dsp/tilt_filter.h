#pragma once
// Spectral tilt from four first-order shelves spread log-evenly between two frequencies (mono).

#include <array>
#include <cstddef>

namespace zpk {

struct Tilt_filter {
    struct Section {
        double b0 = 1.0, b1 = 0.0, a0 = 1.0, a1 = 0.0;
        double x1 = 0.0, y1 = 0.0;
    };

    int mode = 0;              ///< 1: the slope negated; 2: the slope as given; others: twice the slope
    double t = 1.0 / 48000.0;  ///< sampling period, from a single-precision reciprocal
    double overall_gain = 1.0; ///< applied by the caller
    std::array<Section, 4> sections{};

    /// Pass-through sections at the given rate.
    void prepare(float sample_rate) {
        t = double(1.0f / sample_rate);
        sections = {};
    }

    double process(double x) {
        process(&x, 1);
        return x;
    }
    /// n samples in place, as n calls of the one-sample form, the sections held in registers.
    void process(double* x, std::size_t n) {
        std::array<Section, 4> s = sections;
        for (std::size_t i = 0; i < n; ++i) {
            double v = x[i];
            for (Section& k : s) {
                const double y = k.b1 * k.x1 + k.b0 * v - k.a1 * k.y1;
                k.x1 = v;
                k.y1 = y;
                v = y;
            }
            x[i] = v;
        }
        sections = s;
    }
};

/// 10^(v / 20) by the tilt's own convention for its mode.
double tilt_gain(double slope_db, int mode);

/// Redesigns the sections in place (states kept) for a slope in dB between f_lo and f_hi.
void design_tilt(Tilt_filter& filter, double slope_db, double f_lo, double f_hi);

} // namespace zpk
