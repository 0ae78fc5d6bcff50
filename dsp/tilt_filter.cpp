/*
 * Places four pole-zero pairs evenly in log frequency from f_lo upwards and converts each to a
 * first-order section with unity gain at 0 Hz. The level is kept apart in overall_gain, which
 * tilt_gain computes. filter.mode and filter.t must be set before design_tilt, which reads both.
 */
#include "dsp/tilt_filter.h"

#include "dsp/fast_math.h"

namespace zpk {

double tilt_gain(double slope_db, int mode) {
    const double v = mode == 1 ? slope_db : (mode == 2 ? 0.0 : -slope_db);
    if (mode == 2)
        return 1.0;
    return fast_exp2(v / 20.0 * 3.321928129817963);
}

void design_tilt(Tilt_filter& filter, double slope_db, double f_lo, double f_hi) {
    const double ratio = f_hi / f_lo;
    const double w_lo = two_pi * f_lo;
    const double octaves = fast_log2(ratio);
    const double step = ratio == 0.0 ? 0.0 : fast_exp2(octaves * 0.25);
    // Together with tilt_gain, mode 1 lifts the lows by the slope, mode 2 gives the slope to the
    // highs, and other modes split it: -24 dB makes the lows +24 and the highs about -24.
    const double s = filter.mode == 1 ? -slope_db : (filter.mode == 2 ? slope_db : 2.0 * slope_db);

    // No pole or zero is placed above 0.49 of the rate: the tangent's argument stays below 0.49 pi.
    const double t = filter.t;
    const double top = 0.49 * pi;
    auto warp = [&](double w) {
        const double arg = w * 0.5 * t;
        return fast_tan(arg > top ? top : arg);
    };
    const double k = w_lo / warp(w_lo);
    const double c = 1.0 / fast_tan(0.5 * t);
    const double log_step = step == 0.0 ? 0.0 : fast_log2(step);

    for (int i = 0; i < 4; ++i) {
        const double p_i = step == 0.0 ? 0.0 : fast_exp2(double(i) * log_step);
        // Each zero lies s / 24 octaves below its pole: s = 12 gives half an octave, about 3 dB
        // per section and 12 dB over four.
        const double z_i = step == 0.0 ? 0.0 : fast_exp2((double(i) - s / (6.0 * octaves)) * log_step);
        const double pole = k * warp(p_i * w_lo);
        const double zero = k * warp(z_i * w_lo);
        const double n = 1.0 / (pole + c);
        const double a1 = (pole - c) * n;
        const double b0 = (zero + c) * n;
        const double b1 = (zero - c) * n;
        const double g = (b0 + b1) / (a1 + 1.0);
        Tilt_filter::Section& sec = filter.sections[i];
        sec.b0 = b0 / g;
        sec.b1 = b1 / g;
        sec.a0 = 1.0;
        sec.a1 = a1;
    }
    filter.overall_gain = tilt_gain(slope_db, filter.mode);
}

} // namespace zpk
