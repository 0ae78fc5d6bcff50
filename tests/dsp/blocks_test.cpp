// The building blocks by measured behaviour.

#include "dsp/biquad.h"
#include "dsp/lanczos_delay.h"
#include "dsp/lcg64.h"
#include "dsp/leaky_integrator.h"
#include "dsp/one_pole.h"
#include "dsp/sine_osc.h"
#include "dsp/svf.h"
#include "dsp/tilt_filter.h"
#include "tests/dsp/measure.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace zpk;
using pelmot_test::db;
using pelmot_test::gain_at;
using wvx::float64x2;

// The sample rate of the tests below, except where a loop variable of the same name hides it.
constexpr float rate = 48000.0f;

TEST(Biquad, PassesItsInputUnchangedAfterReset) {
    Biquad b;
    b.set(normalized(design_lowpass(1000.0, 0.7, rate)));
    b.process(float64x2{0.3});
    // reset discards the coefficients along with the state. A lowpass with merely cleared memory
    // would scale the first sample by its b0, yet the samples here come back bit for bit. After a
    // reset, set has to be called again before the section filters.
    b.reset();
    for (double x : {0.25, -1.0, 1e-300, 12345.0})
        EXPECT_EQ(b.process(float64x2{x, -x}), (float64x2{x, -x}));
}

struct Response_case {
    const char* name;
    Biquad_coeffs coeffs;
    double frequency;
    double gain_db;
    double tolerance_db;
};

// At the corner a lowpass or highpass has a gain equal to its Q, so 0.7071 gives -3.01 dB. The
// stopband figure includes the bilinear warping: tan(pi/3) / tan(pi/24) is about 13.16, and its
// square about 173, or 44.8 dB down.
TEST(Biquad, CookbookDesignsHaveTheirMeasuredGains) {
    const Response_case cases[] = {
        {"lowpass passband", design_lowpass(2000.0, 0.707, rate), 50.0, 0.0, 0.01},
        {"lowpass corner", design_lowpass(2000.0, 0.70710678, rate), 2000.0, -3.01, 0.02},
        {"lowpass stopband", design_lowpass(2000.0, 0.707, rate), 16000.0, -44.8, 0.2},
        {"highpass corner", design_highpass(200.0, 0.70710678, rate), 200.0, -3.01, 0.05},
        {"highpass passband", design_highpass(200.0, 0.707, rate), 10000.0, 0.0, 0.01},
        {"peak centre", design_peaking(650.0, 0.24, 6.0, rate), 650.0, 6.0, 0.01},
        {"peak far", design_peaking(650.0, 4.0, 6.0, rate), 20000.0, 0.0, 0.05},
        {"low shelf bass", design_low_shelf(2500.0, 0.707, -8.5, rate), 30.0, -8.5, 0.05},
        {"low shelf treble", design_low_shelf(2500.0, 0.707, -8.5, rate), 20000.0, 0.0, 0.1},
        {"high shelf treble", design_high_shelf(6000.0, 0.707, 5.5, rate), 22000.0, 5.5, 0.1},
        {"high shelf bass", design_high_shelf(6000.0, 0.707, 5.5, rate), 40.0, 0.0, 0.01},
    };
    for (const Response_case& c : cases) {
        // A new section for each case, so that no ringing from the previous design leaks into the
        // measurement.
        Biquad b;
        b.set(normalized(c.coeffs));
        const double g = db(gain_at([&](float64x2 x) { return b.process(x); }, c.frequency, rate));
        EXPECT_NEAR(g, c.gain_db, c.tolerance_db) << c.name;
    }
}

TEST(Biquad, DesignsAboveHalfTheRateStayStable) {
    // At 16 kHz a 13 kHz lowpass would have its poles outside the unit circle.
    Biquad b;
    b.set(normalized(design_lowpass(13000.0, 0.76, 16000.0f)));
    // Follows the impulse response for 20000 samples, 1.25 seconds at this rate. With poles
    // outside the unit circle it would keep growing and pass the limit.
    double peak = 0.0;
    for (int i = 0; i < 20000; ++i)
        peak = std::max(peak, std::fabs(b.process(float64x2{i == 0 ? 1.0 : 0.0}).left()));
    EXPECT_LT(peak, 2.0);
}

TEST(Biquad, CascadesGiveTheSameSamplesAsSectionsInTurn) {
    // Two sets with the same coefficients, because a section carries state from sample to sample
    // and one set cannot serve both runs.
    Biquad a[3], b[3];
    const Biquad_coeffs designs[3] = {normalized(design_lowpass(900.0, 0.6, rate)),
                                      normalized(design_peaking(300.0, 1.0, 3.0, rate)),
                                      normalized(design_lowpass(7000.0, 0.707, rate))};
    for (int k = 0; k < 3; ++k) {
        a[k].set(designs[k]);
        b[k].set(designs[k]);
    }
    std::vector<float64x2> x(300), y;
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = float64x2{std::sin(0.1 * double(i)), std::cos(0.37 * double(i))};
    y = x;
    for (Biquad& s : a)
        s.process(x.data(), x.size());
    // a filters the whole buffer one section after the other, b in a single call. The comparison
    // is exact, so a change to the cascade must keep the rounding of the single sections, not just
    // come close.
    process_cascade<3>({&b[0], &b[1], &b[2]}, y.data(), y.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_EQ(x[i], y[i]) << i;

    // Lowpass sections whose zeros sit at half the rate run in a shorter form with the same results.
    Biquad s1, s2;
    s1.set(normalized(design_lowpass(5000.0, 0.9, rate)));
    // Copied before any processing, so both start from the same state.
    s2 = s1;
    // The symmetric form relies on a numerator proportional to 1, 2, 1, as a bilinear lowpass has.
    // Check has_form before choosing it; the form is a template argument and does not follow the
    // coefficients.
    ASSERT_TRUE(has_form(s1, Section_form::symmetric));
    std::vector<float64x2> u = x, v = x;
    s1.process(u.data(), u.size());
    Biquad* const p[1] = {&s2};
    process_shaped_cascade<Section_form::symmetric>(p, v.data(), v.size());
    for (std::size_t i = 0; i < u.size(); ++i)
        ASSERT_EQ(u[i], v[i]) << i;
}

TEST(OnePole, MovesFromItsInitialValueAndStallsAtRest) {
    One_pole<double> p{1.0};
    p.prepare(rate);
    EXPECT_EQ(p.y, 1.0);
    // One step keeps about e^(-2 pi / 240) = 0.974 of the distance to the target. This call is the
    // first of the 240, hence the loop from 1.
    const double first = p.process(0.0);
    EXPECT_LT(first, 1.0);
    EXPECT_GT(first, 0.95);
    // 5 ms is one radian of the pole's decay times 2 pi: e^(-2 pi) left after 240 samples.
    double y = first;
    for (int i = 1; i < 240; ++i)
        y = p.process(0.0);
    EXPECT_NEAR(y, std::exp(-2.0 * pi), 1e-4);
    // Toward 0.5 it stalls within a few thousand steps, some units in the last place short.
    int steps = 0;
    for (; steps < 5000 && !p.at_rest(0.5); ++steps)
        p.process(0.5);
    // At rest means that another step would no longer move y, not that y equals the target: close
    // to it the increment is lost in rounding. The answer belongs to one target, so the same state
    // is not at rest for 0.25.
    EXPECT_TRUE(p.at_rest(0.5));
    EXPECT_NEAR(p.y, 0.5, 1e-14);
    EXPECT_FALSE(p.at_rest(0.25));

    One_pole<double> q{1.0};
    q.prepare(96000.0f);
    // prepare leaves the current value alone and changes the coefficient only. At twice the rate a
    // step must keep more of the old value for the same time constant, so a grows.
    EXPECT_EQ(q.y, 1.0);
    EXPECT_GT(q.a, p.a);
}

TEST(Svf, LowpassFollowerHasItsCornerAtTheCutoff) {
    Svf f;
    f.prepare(rate);
    f.set(float64x2{1000.0}, float64x2{0.70710678});
    EXPECT_NEAR(db(gain_at([&](float64x2 x) { return f.process(x); }, 1000.0, rate)), -3.01, 0.05);
    EXPECT_NEAR(db(gain_at([&](float64x2 x) { return f.process(x); }, 20.0, rate)), 0.0, 0.01);
    // Only the choice of output changes; the cutoff and Q set above stay in use.
    f.mode = Svf::highpass;
    EXPECT_NEAR(db(gain_at([&](float64x2 x) { return f.process(x); }, 15000.0, rate)), 0.0, 0.1);
}

TEST(Leaky, IntegratorAndDifferentiatorTogetherBlockDc) {
    // The leak keeps the integral of a constant finite. Once that level has settled, its
    // difference from sample to sample is close to zero, while at 1 kHz the two stages cancel to
    // unity gain.
    Leaky_integrator in{rate, Leaky_integrator::leak_for(rate), 0.0};
    Leaky_integrator diff{rate, Leaky_integrator::leak_for(rate), 0.0};
    auto chain = [&](float64x2 x) { return diff.differentiate(in.integrate(x)); };
    EXPECT_NEAR(db(gain_at(chain, 1000.0, rate)), 0.0, 0.01);
    double y = 0.0;
    for (int i = 0; i < 48000; ++i)
        y = chain(float64x2{1.0}).left();
    EXPECT_LT(std::fabs(y), 1e-3);
}

TEST(Lcg64, DrawsUniformlyWithinItsRangeAndRepeatsFromItsSeed) {
    Lcg64 a{303, -1.0, 1.0, 303};
    double lo = 1.0, hi = -1.0, sum = 0.0;
    for (int i = 0; i < 100000; ++i) {
        const double v = a.next();
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        sum += v;
    }
    EXPECT_GE(lo, -1.0);
    // The upper end is exclusive, the lower one is not.
    EXPECT_LT(hi, 1.0);
    EXPECT_LT(hi - lo, 2.0);
    EXPECT_GT(hi - lo, 1.999);
    EXPECT_NEAR(sum / 100000.0, 0.0, 0.01);
    Lcg64 b{303, -1.0, 1.0, 0};
    // b starts from another state than a, but reset puts both back to the seed 303, so their next
    // draws agree.
    b.reset();
    a.reset();
    EXPECT_EQ(a.next(), b.next());
}

TEST(SineOsc, QuarterCycleStepsGiveTheFourCardinalValues) {
    Sine_osc o{1.0f / rate, 0.0, 0.25};
    const double expected[] = {0.0, 1.0, 0.0, -1.0};
    // next gives the value at the current phase and then moves on, so the first result is sin 0.
    // Steps of 0.25 add without rounding, which lets the phase wrap to exactly 0 after four.
    for (double e : expected)
        EXPECT_NEAR(o.next(), e, 2e-6);
    EXPECT_EQ(o.phase, 0.0);
}

TEST(SineOsc, AdvancingManyStepsAtOnceLandsOnTheSamePhaseAsSteppingOneByOne) {
    // Increments as the wow and flutter use them, a tiny one, and one that ties in some binade
    // (0.25 + 2^-30: its lowest bit is half a unit there).
    for (const double increment :
         {double(1.0f / 48000.0f) * double(1.1f), double(1.0f / 48000.0f) * double(8.3f),
          double(1.0f / 96000.0f) * double(8.3f), double(1.1f / 48000.0f), 1e-9, 0.25 + 0x1p-30}) {
        Sine_osc stepped{1.0f / rate, 0.0, increment}, jumped = stepped;
        for (std::size_t n : {0u, 1u, 5u, 128u, 4096u, 77777u, 300000u}) {
            for (std::size_t i = 0; i < n; ++i)
                stepped.advance();
            // Must reproduce the rounding of n separate additions; a plain n * increment would
            // differ in the last bits. The phases carry over from one n to the next, so the jumps
            // also start from uneven phases.
            jumped.advance(n);
            ASSERT_EQ(jumped.phase, stepped.phase) << "increment " << increment << ", after " << n;
        }
    }
}

TEST(Lcg64, SkippingNDrawsGivesTheDrawsThatFollowThem) {
    Lcg64 a{303, -1.0, 1.0, 303}, b = a;
    for (std::uint64_t n : {0u, 1u, 2u, 127u, 128u, 65537u}) {
        for (std::uint64_t i = 0; i < n; ++i)
            a.next();
        b.skip(n);
        // The comparison takes one draw from each generator, which keeps the two in step for the
        // next n.
        ASSERT_EQ(b.next(), a.next()) << "after " << n;
    }
}

TEST(Lanczos, UnitReadPicksTheSampleWrittenThreeAgo) {
    // m is the age of the impulse: it is written first and m zeros follow. With a whole-sample
    // read it shows up at age 3 and is nearly nothing at the other ages.
    for (int m = 0; m < 8; ++m) {
        Lanczos_delay d;
        d.prepare(16);
        for (int i = 0; i <= m; ++i)
            d.write(float64x2{i == 0 ? 1.0 : 0.0});
        const double v = d.read(1, 0.0).left();
        if (m == 3)
            EXPECT_NEAR(v, 1.0, 1e-4);
        else
            EXPECT_LT(std::fabs(v), 1e-3) << m;
    }
}

TEST(Lanczos, FractionalReadDelaysBySamplesPlusThree) {
    // A slow sine read at D = J + 1, f: delayed by J + f + 3 samples.
    Lanczos_delay d;
    d.prepare(64);
    const double w = 2.0 * 3.141592653589793 * 200.0 / double(rate);
    const double delay = 5.3;
    double worst = 0.0;
    for (int i = 0; i < 400; ++i) {
        d.write(float64x2{std::sin(w * i)});
        // The first argument is J + 1, so 6 and 0.3 mean J = 5 and f = 0.3, a total delay of 8.3
        // samples. The first samples are left out because the line still holds the silence from
        // before the sine.
        const double v = d.read(5 + 1, 0.3).left();
        if (i > 40)
            worst = std::max(worst, std::fabs(v - std::sin(w * (i - delay - 3.0))));
    }
    EXPECT_LT(worst, 3e-3);
}

TEST(Tilt, ZeroSlopeIsFlatWithItsFixedGain) {
    Tilt_filter t;
    t.prepare(rate);
    design_tilt(t, 0.0, 20.0, 20000.0);
    // An exact comparison: the flat design has a gain slightly below 1, and rounding it to 1 would
    // change the output.
    EXPECT_EQ(t.overall_gain, 0.99999993);
    for (const Tilt_filter::Section& s : t.sections) {
        EXPECT_NEAR(s.b0, 1.0, 1e-12);
        // With b0 at 1 and b1 equal to a1, zero and pole cancel and the section passes its input.
        EXPECT_NEAR(s.b1, s.a1, 1e-12);
    }
}

TEST(Tilt, FallsByTheDesignedSlopeBetweenItsFrequencies) {
    // Mode 0 doubles the slope: -24 dB asks for about 48 dB from 20 Hz to 20 kHz, the overall gain
    // giving back 24 dB.
    Tilt_filter t;
    t.prepare(rate);
    design_tilt(t, -24.0, 20.0, 20000.0);
    // process leaves overall_gain out, so the caller has to multiply by it.
    auto run = [&](float64x2 x) { return float64x2{t.process(x.left()) * t.overall_gain}; };
    // 2 Hz stands in for DC. At this rate 96000 samples hold just four of its cycles, hence the
    // long run.
    const double dc = db(gain_at(run, 2.0, rate, 96000, 96000));
    const double low = db(gain_at(run, 20.0, rate, 96000, 96000));
    const double high = db(gain_at(run, 20000.0, rate));
    EXPECT_NEAR(dc, 24.0, 0.1);
    EXPECT_NEAR(low - high, 48.0, 1.0);
}

TEST(Tilt, StaysStableWhereItsTopFrequencyPassesHalfTheRate) {
    // Below about 7 kHz the highest pole (near 3.6 kHz) lies above half the rate; it is held below it.
    for (float rate : {2000.0f, 4000.0f, 6000.0f, 16000.0f}) {
        Tilt_filter t;
        t.prepare(rate);
        design_tilt(t, -24.0, 20.0, 20000.0);
        double peak = 0.0;
        for (int i = 0; i < 20000; ++i)
            peak = std::max(peak, std::fabs(t.process(i == 0 ? 1.0 : 0.0)));
        // The pole of a first-order section lies inside the unit circle when |a1| is below 1.
        for (const Tilt_filter::Section& s : t.sections)
            EXPECT_LT(std::fabs(s.a1), 1.0) << rate;
        EXPECT_TRUE(std::isfinite(peak));
        EXPECT_LT(peak, 10.0) << rate;
    }
}

} // namespace
