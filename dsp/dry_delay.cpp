/*
 * Splits a delay in milliseconds into whole samples and an all-pass coefficient.
 */
#include "dsp/dry_delay.h"

namespace hrvn {

void Dry_delay::prepare(float sample_rate, double ms) {
    rate = sample_rate;
    delay_ms = ms;
    const double h = ms * double(0.001f) * double(sample_rate);
    // The all-pass reads whole + 1 samples back: h = 4.5 takes 8 slots.
    std::uint64_t size = 1;
    while (h + 2.0 > double(size))
        size *= 2;
    ring.assign(size, float64x2{0.0});
    mask = size - 1;
    write_position = 0;
    whole = std::uint64_t(h);
    fraction = h - double(whole);
    coefficient = (1.0 - fraction) / (1.0 + fraction);
    state = 0.0;
}

} // namespace hrvn
