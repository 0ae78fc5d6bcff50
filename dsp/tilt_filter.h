#pragma once
// Spectral tilt from four first-order shelves spread log-evenly between two frequencies (mono).

#include <array>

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
        for (Section& s : sections) {
            const double y = s.b1 * s.x1 + s.b0 * x - s.a1 * s.y1;
            s.x1 = x;
            s.y1 = y;
            x = y;
        }
        return x;
    }
};

/// 10^(v / 20) by the tilt's own convention for its mode.
double tilt_gain(double slope_db, int mode);

/// Redesigns the sections in place (states kept) for a slope in dB between f_lo and f_hi.
void design_tilt(Tilt_filter& filter, double slope_db, double f_lo, double f_hi);

} // namespace zpk
