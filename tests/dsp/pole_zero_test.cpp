// The converter's lowpass designs, and the half-band filters of the oversampler.

#include "dsp/conditionally_oversampled.h"
#include "dsp/halfband.h"
#include "dsp/pole_zero.h"
#include "tests/dsp/measure.h"

#include <gtest/gtest.h>

#include <complex>

namespace {

using namespace zpk;
using pelmot_test::db;
using wvx::float64x2;

/// |H| of consecutive sections at f Hz.
double cascade_gain(const Biquad* s, std::size_t n, double f, double rate) {
    // One delay z^-1 at f Hz. At 0 Hz it is 1, so a section's gain becomes (b0 + b1 + b2) / (1 +
    // a1 + a2).
    const std::complex<double> z1 = std::polar(1.0, -2.0 * pi * f / rate);
    std::complex<double> h = 1.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double b0 = s[i].b0.left(), b1 = s[i].b1.left(), b2 = s[i].b2.left();
        const double a1 = s[i].a1.left(), a2 = s[i].a2.left();
        // The a coefficients carry the signs of a denominator written 1 + a1 z^-1 + a2 z^-2, with
        // its leading 1 implied. Only left lanes enter the product.
        h *= (b0 + b1 * z1 + b2 * z1 * z1) / (1.0 + a1 * z1 + a2 * z1 * z1);
    }
    return std::abs(h);
}

struct Design_case {
    const char* name;
    // A pointer to member, so the table can name a prototype without holding a copy;
    // p.*c.prototype picks it out of the filled set.
    const Pole_zero_set Prototypes::*prototype;
    double cutoff;
};

TEST(PoleZero, EverySectionHasTheShareOfTheGainAtZeroHertz) {
    Prototypes p;
    make_prototypes(p);
    const Design_case cases[] = {{"butterworth 6", &Prototypes::butterworth6, 8820.0},
                                 {"inverse chebyshev 9", &Prototypes::inverse_chebyshev9, 13230.0},
                                 {"butterworth 9", &Prototypes::butterworth9, 10011.0}};
    for (const Design_case& c : cases) {
        const Pole_zero_set d = bilinear_design(0, c.cutoff, 88200.0, p.*c.prototype);
        // Five sections hold a ninth order: four conjugate pole pairs and one real pole.
        Biquad s[5];
        to_sections(d, s);
        const std::size_t n = d.section_count();
        // The n-th root of a total gain of 1 is 1 for each n, so each section must pass 0 Hz
        // unchanged by itself, not merely cancel another's error.
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_NEAR(cascade_gain(&s[i], 1, 0.0, 88200.0), std::pow(1.0, 1.0 / double(n)), 1e-12)
                << c.name;
        EXPECT_NEAR(cascade_gain(s, n, 0.0, 88200.0), 1.0, 1e-12) << c.name;
    }
}

TEST(PoleZero, ButterworthDesignsAreThreeDecibelsDownAtTheirCutoff) {
    Prototypes p;
    make_prototypes(p);
    for (const Pole_zero_set* proto : {&p.butterworth6, &p.butterworth9}) {
        const Pole_zero_set d = bilinear_design(0, 9000.0, 96000.0, *proto);
        Biquad s[5];
        to_sections(d, s);
        // Half the power is 10 log10(0.5) = -3.0103 dB. The tight tolerance also shows that the
        // bilinear transform's frequency warping does not shift the cutoff.
        EXPECT_NEAR(db(cascade_gain(s, d.section_count(), 9000.0, 96000.0)), -3.0103, 1e-6);
        EXPECT_NEAR(db(cascade_gain(s, d.section_count(), 1000.0, 96000.0)), 0.0, 1e-3);
        for (std::size_t i = 0; i < d.complex_count; ++i) {
            EXPECT_TRUE(has_form(s[i], Section_form::symmetric)); // zeros at z = -1
        }
        // The real pole's section follows the conjugate pairs, hence index complex_count. Its zero
        // at z = -1 gives a numerator b0 (1 + z^-1), so b0 and b1 must be equal.
        if (d.has_real) {
            EXPECT_EQ(s[d.complex_count].b0, s[d.complex_count].b1);
            EXPECT_TRUE(has_form(s[d.complex_count], Section_form::first_order));
        }
    }
}

TEST(PoleZero, InverseChebyshevHoldsItsStopbandFromItsEdge) {
    Prototypes p;
    make_prototypes(p);
    const double rate = 88200.0, edge = 13230.0;
    const Pole_zero_set d = bilinear_design(0, edge, rate, p.inverse_chebyshev9);
    Biquad s[5];
    to_sections(d, s);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(s[i].b2.left(), s[i].b0.left(), 1e-12); // zeros on the unit circle
    // Starts 0.1 % above the edge, at 13243.23 Hz, and samples the whole stopband up to half the
    // rate, because its ripple returns to the limit at several frequencies.
    for (double f = edge * 1.001; f < rate / 2.0; f += 97.0)
        EXPECT_LT(db(cascade_gain(s, 5, f, rate)), -73.9) << f;
}

// The usual prewarp tan(pi f / rate) turns negative above half the rate: here tan(pi * 26460 /
// 32000) is about -0.6. Used as a scale, that would put the poles outside the unit circle.
TEST(PoleZero, CutoffsAtOrAboveHalfTheRateGiveStableSections) {
    Prototypes p;
    make_prototypes(p);
    // The Hifi grade's inverse Chebyshev at a host rate of 16 kHz: 26.5 kHz at a stage rate of 32 kHz.
    const Pole_zero_set d = bilinear_design(0, 26460.0, 32000.0, p.inverse_chebyshev9);
    // One pole stands for its pair, as a conjugate has the same magnitude.
    for (std::size_t i = 0; i < d.complex_count; ++i)
        EXPECT_LT(std::abs(d.complex_elements[i].pole), 1.0);
    EXPECT_LT(std::abs(d.real_element.pole), 1.0);
}

TEST(Halfband, TapCountsFollowTheRate) {
    // Every count has the form 4k + 3, as 103 = 4 * 25 + 3. The centre tap then has an odd index,
    // and the end taps do not fall on a half-band filter's zeros.
    const std::pair<float, std::size_t> cases[] = {{88200.0f, 103}, {44100.0f, 103}, {96000.0f, 59},
                                                   {94500.0f, 63},  {100000.0f, 47}, {128000.0f, 27},
                                                   {176400.0f, 19}, {192000.0f, 19}, {384000.0f, 19}};
    for (const auto& [rate, taps] : cases) {
        Halfband_fir f;
        f.prepare(rate);
        EXPECT_EQ(f.size(), taps) << rate;
    }
}

/// An inner stage that passes its input.
struct Identity {
    void process(float64x2*, std::size_t) {}
};

using Pair = Conditionally_oversampled<Identity, 88200, 1, 0>;

// Two filters of 59 taps each delay by 29 samples at the doubled rate, so the pair delays by 29 at
// the outer rate. With 103 taps it is 51. The 0.99968 is about -0.0028 dB, two passes of a ripple
// near 0.0014 dB.
TEST(Halfband, PairDelaysByHalfItsLengthAndSettlesAtItsDcGain) {
    const std::tuple<float, std::size_t, double> cases[] = {{48000.0f, 29, 1.0}, {44100.0f, 51, 0.99968}};
    for (const auto& [rate, delay, dc] : cases) {
        Pair os;
        os.prepare_filters(2.0f * rate);
        EXPECT_EQ(os.latency(), delay);
        std::vector<double> y;
        for (int i = 0; i < 200; ++i)
            y.push_back(os.process_oversampled(float64x2{i == 0 ? 1.0 : 0.0}).left());
        EXPECT_EQ(pelmot_test::peak_index(y), delay) << rate;
        // The 200 outputs above outlast the impulse response, so the step starts from cleared
        // filters.
        double v = 0.0;
        for (int i = 0; i < 400; ++i)
            v = os.process_oversampled(float64x2{1.0}).left();
        EXPECT_NEAR(v, dc, 2e-5) << rate;
    }
}

// A half-band response mirrors about a quarter of its rate, here 22050 Hz, so a passband up to
// 20000 Hz pairs with a stopband from 44100 - 20000 = 24100 Hz.
TEST(Halfband, IsFlatToTwentyKilohertzAndAttenuatesAboveTheOldNyquist) {
    Halfband_fir f;
    f.prepare(88200.0f);
    for (double hz = 0.0; hz <= 20000.0; hz += 50.0)
        EXPECT_NEAR(db(response_magnitude(f.taps, 2.0 * pi * hz / 88200.0)), 0.0, 0.0014) << hz;
    for (double hz = 24100.0; hz <= 44100.0; hz += 50.0)
        EXPECT_LT(db(response_magnitude(f.taps, 2.0 * pi * hz / 88200.0)), -74.0) << hz;
}

} // namespace
