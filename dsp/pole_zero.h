#pragma once
// Lowpass designs from analogue pole-zero prototypes: bilinear transform with prewarping, split into
// second-order sections whose gains multiply to the set's gain at 0 Hz. Runtime transcendentals here.

#include "dsp/biquad.h"

#include <array>
#include <complex>
#include <cstddef>

namespace zpk {

using complex = std::complex<double>;

/// One pole and one zero; a complex element stands for the conjugate pairs too. A real part of
/// +infinity places the pole or zero at infinity.
struct Pz_element {
    complex pole{0.0, 0.0};
    complex zero{0.0, 0.0};
};

struct Pole_zero_set {
    enum Band_type : int { lowpass = 0 };

    int band_type = lowpass;
    std::array<Pz_element, 4> complex_elements{};
    std::size_t complex_count = 0;
    Pz_element real_element{};
    bool has_real = false;
    double gain = 1.0;
    double epsilon = 0.0; ///< inverse Chebyshev only; kept with the prototype

    std::size_t section_count() const { return complex_count + (has_real ? 1 : 0); }
};

/// The four analogue prototypes of the converter, normalised to 1 rad/s.
struct Prototypes {
    Pole_zero_set first_order;
    Pole_zero_set butterworth6;
    Pole_zero_set inverse_chebyshev9; ///< 74 dB stopband from 1 rad/s
    Pole_zero_set butterworth9;
};

void make_prototypes(Prototypes& out);

/// Digital set at cutoff (Hz) for a rate (Hz); the cutoff is held below 0.49 of the rate.
Pole_zero_set bilinear_design(int band_type, double cutoff, double sample_rate,
                              const Pole_zero_set& prototype);

/// One section per element into sections[0 ..]; states are left alone.
void to_sections(const Pole_zero_set& digital, Biquad* sections);

/// The set's real element into one section.
void first_order_section(const Pole_zero_set& digital, Biquad& section);

} // namespace zpk
