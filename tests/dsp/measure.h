#pragma once
// Measuring a processor's behaviour from its output: gain at a frequency, the position of an impulse.

#include "dsp/float64x2.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace pelmot_test {

/// Gain of a processor (one pair in, one pair out, left lane measured) for a sine at f Hz, after
/// letting it settle.
template <class Process>
double gain_at(Process&& process, double f, double rate, std::size_t settle = 8192,
               std::size_t measure = 16384) {
    double out2 = 0.0, in2 = 0.0;
    for (std::size_t i = 0; i < settle + measure; ++i) {
        const double x = std::sin(2.0 * 3.141592653589793 * f * double(i) / rate);
        const double y = process(wvx::float64x2{x}).left();
        if (i >= settle) {
            out2 += y * y;
            in2 += x * x;
        }
    }
    return std::sqrt(out2 / in2);
}

inline double db(double gain) {
    return 20.0 * std::log10(gain);
}

/// Index of the largest magnitude.
inline std::size_t peak_index(const std::vector<double>& v) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < v.size(); ++i)
        if (std::fabs(v[i]) > std::fabs(v[best]))
            best = i;
    return best;
}

} // namespace pelmot_test
