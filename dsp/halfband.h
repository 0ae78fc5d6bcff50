#pragma once
// Closed-form near-equiripple half-band FIR designs and the filter that holds one.

#include "dsp/float64x2.h"

#include <cstddef>
#include <vector>

namespace zpk {

/// Taps for a passband edge t (fraction of the Nyquist frequency) and A dB of stopband attenuation:
/// 4c + 3 taps, c chosen from both.
std::vector<double> design_halfband(double passband_edge, double attenuation_db);

/// The 4n + 3 odd-offset values of the integrated polynomial of degree n around the centre.
std::vector<double> halfband_polynomial(int n, double x);

/// |sum over k of taps[k] e^(-j w k)|.
double response_magnitude(const std::vector<double>& taps, double omega);

struct Halfband_fir {
    float rate = 48000.0f; ///< the design rate, clamped to 88.2 .. 192 kHz
    std::vector<double> taps;

    /// Designed for a 20 kHz passband at the given rate.
    void prepare(float sample_rate);

    std::size_t size() const { return taps.size(); }
    /// c: the taps are 4c + 3, of which c + 1 even ones and the centre are not zero.
    std::size_t order() const { return (taps.size() - 3) / 4; }
};

} // namespace zpk
