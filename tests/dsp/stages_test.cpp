// The three stages and the parameter mapping, by their measured behaviour.

#include "dsp/adc_sim.h"
#include "dsp/compressor.h"
#include "dsp/dsp_chain.h"
#include "dsp/fp_mode.h"
#include "dsp/vinyl_sim.h"
#include "tests/dsp/measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace hrvn;
using pelmot_test::db;
using wvx::float64x2;

// Vinyl

TEST(Vinyl, RecordingAndPlaybackCurvesCancelAtZeroHertz) {
    for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
        zpk::Biquad rec, play;
        rec.set(zpk::normalized(design_riaa_recording(rate)));
        play.set(zpk::normalized(design_riaa_playback(rate)));
        auto pair = [&](float64x2 x) { return play.process(rec.process(x)); };
        EXPECT_NEAR(db(pelmot_test::gain_at(pair, 5.0, rate, 96000, 96000)), 0.0, 0.01) << rate;
        EXPECT_NEAR(db(pelmot_test::gain_at(pair, 3000.0, rate)), 0.0, 0.01) << rate;
        // Recording lifts the treble against the bass by the RIAA curve's 40 dB or so.
        zpk::Biquad r2;
        r2.set(zpk::normalized(design_riaa_recording(rate)));
        const double lift =
            db(pelmot_test::gain_at([&](float64x2 x) { return r2.process(x); }, 15000.0, rate)) -
            db(pelmot_test::gain_at([&](float64x2 x) { return r2.process(x); }, 20.0, rate, 96000, 96000));
        EXPECT_NEAR(lift, 37.0, 3.0) << rate;
    }
}

/// A prepared stage at 48 kHz with the product's settings for a noise amount.
std::unique_ptr<Vinyl_sim> vinyl_at(float rate, float noise_percent) {
    auto v = std::make_unique<Vinyl_sim>();
    v->prepare(rate);
    v->set_params(Chain_mapping::from({1.0f, 0.0f, noise_percent, 0.0f, 0.0f}).vinyl);
    return v;
}

std::vector<float64x2> run(Vinyl_sim& v, std::size_t n, float64x2 input = float64x2{0.0}) {
    std::vector<float64x2> x(n, input);
    v.process(x.data(), n);
    return x;
}

TEST(Vinyl, TracingDelaysByItsTimePlusThreeSamples) {
    for (float rate : {44100.0f, 48000.0f, 192000.0f}) {
        auto t = std::make_unique<Tracing_delay>();
        t->prepare(rate);
        std::vector<double> y;
        for (int i = 0; i < 400; ++i)
            y.push_back(t->process(float64x2{i == 0 ? 1.0 : 0.0}).left());
        const double expected = double(0.67f) * double(0.001f) * rate + 3.0;
        EXPECT_NEAR(double(pelmot_test::peak_index(y)), expected, 0.5) << rate;
    }
}

TEST(Vinyl, DelaysByThreeSamplesTwiceOverAndTheTracingTime) {
    // An impulse comes out around 0.67 ms + 3 samples (tracing) + 3 samples (wow line) later, give
    // or take the filters' group delay.
    for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
        auto v = vinyl_at(rate, 0.0f);
        run(*v, 4000); // the tone smoother settles
        std::vector<float64x2> x(400, float64x2{0.0});
        x[0] = float64x2{1.0};
        v->process(x.data(), x.size());
        std::vector<double> left;
        for (const float64x2& s : x)
            left.push_back(s.left());
        const double expected = double(0.67f) * 0.001 * rate + 6.0;
        EXPECT_NEAR(double(pelmot_test::peak_index(left)), expected, 2.0) << rate;
    }
}

TEST(Vinyl, NoiseZeroLeavesOnlyTheQuietHissAndNoCrackle) {
    auto v = vinyl_at(48000.0f, 0.0f);
    const auto y = run(*v, 96000);
    double sum2 = 0.0, peak = 0.0;
    for (std::size_t i = 48000; i < y.size(); ++i) {
        sum2 += y[i].left() * y[i].left();
        peak = std::max(peak, std::fabs(y[i].left()));
    }
    const double rms_db = db(std::sqrt(sum2 / 48000.0));
    EXPECT_GT(peak, 0.0);     // never exact silence
    EXPECT_LT(rms_db, -76.5); // -76.5 dB uniform hiss before de-emphasis, less after it
    EXPECT_GT(rms_db, -100.0);
    EXPECT_LT(peak, 1e-3);
}

TEST(Vinyl, FullNoiseBringsCracklesAndRepeatsAfterPrepare) {
    auto v = vinyl_at(48000.0f, 100.0f);
    const auto a = run(*v, 48000);
    double peak = 0.0;
    for (const float64x2& s : a)
        peak = std::max(peak, std::fabs(s.left()));
    EXPECT_GT(peak, 0.02); // crackles well above the hiss
    // A second prepare restarts the noise streams; the crackle filter's alternation carries over, so
    // compare the hiss-only start, before the first crackle.
    auto w = vinyl_at(48000.0f, 0.0f);
    auto u = vinyl_at(48000.0f, 0.0f);
    run(*u, 1000);
    u->prepare(48000.0f);
    u->set_params(Chain_mapping::from({1.0f, 0.0f, 0.0f, 0.0f, 0.0f}).vinyl);
    const auto p = run(*w, 2000), q = run(*u, 2000);
    for (std::size_t i = 0; i < p.size(); ++i)
        ASSERT_EQ(p[i], q[i]) << i;
}

TEST(Vinyl, HissScalesWithTheSquareRootOfTheRate) {
    Vinyl_noise a, b;
    a.prepare(48000.0f);
    b.prepare(192000.0f);
    a.hiss_gain = b.hiss_gain = 0.01;
    double a2 = 0.0, b2 = 0.0;
    for (int i = 0; i < 100000; ++i) {
        a2 += std::pow(a.process().left(), 2.0);
        b2 += std::pow(b.process().left(), 2.0);
    }
    EXPECT_NEAR(std::sqrt(a2 / 100000.0), 0.01 / std::sqrt(3.0), 1e-4); // uniform in [-1, 1) times 1
    EXPECT_NEAR(std::sqrt(b2 / a2), 2.0, 0.02);
}

TEST(Crackle, AlternatesItsShapeAndIgnoresTriggersWhileRunning) {
    Crackle_filter c;
    c.prepare(48000.0f);
    EXPECT_FALSE(c.alternate);
    c.start(0.0001, float64x2{1.0}, float64x2{3000.0}, float64x2{0.5, 0.7});
    EXPECT_TRUE(c.alternate); // the first pulse took the highpass; the next takes the lowpass
    EXPECT_TRUE(c.running());
    const zpk::Biquad first = c.resonant;
    c.start(0.0001, float64x2{1.0}, float64x2{9000.0}, float64x2{0.1});
    EXPECT_TRUE(c.alternate);
    EXPECT_EQ(c.resonant.b0, first.b0);
    EXPECT_EQ(c.amplitude, (float64x2{0.5, 0.7}));
    // A pulse shorter than a sample still lasts one.
    Crackle_filter d;
    d.prepare(48000.0f);
    d.start(1e-9, float64x2{1.0}, float64x2{3000.0}, float64x2{1.0});
    EXPECT_TRUE(d.running());
    d.process();
    EXPECT_FALSE(d.running());
    // Triggers while running still spend their six draws.
    Vinyl_noise n;
    n.prepare(48000.0f);
    n.new_crackle();
    const std::uint64_t after_one = n.crackle_rng.state;
    n.new_crackle();
    zpk::Lcg64 ref{808, 0.0, 1.0, 808};
    for (int i = 0; i < 6; ++i)
        ref.next();
    EXPECT_EQ(after_one, ref.state);
    for (int i = 0; i < 6; ++i)
        ref.next();
    EXPECT_EQ(n.crackle_rng.state, ref.state);
}

TEST(Wow, OscillatesAtItsRatesWithTheGivenShape) {
    Wow_lfo lfo;
    lfo.prepare(48000.0f);
    lfo.jitter_share = 0.0;
    // Wow alone: a 1.1 Hz sine.
    double worst = 0.0;
    for (int i = 0; i < 96000; ++i) {
        const double expected = std::sin(2.0 * zpk::pi * double(1.1f) * double(i) / 48000.0);
        worst = std::max(worst, std::fabs(lfo.process() - expected));
    }
    EXPECT_LT(worst, 1e-4);
    // Flutter alone: 0.11 tanh(1.7 sin) at 8.3 Hz, about 16.6 zero crossings a second.
    lfo.prepare(48000.0f);
    lfo.jitter_share = 0.0;
    lfo.shape = 1.0;
    int crossings = 0;
    double previous = 0.0, peak = 0.0;
    for (int i = 0; i < 48000; ++i) {
        const double v = lfo.process();
        crossings += (v > 0.0) != (previous > 0.0) && i > 0;
        previous = v;
        peak = std::max(peak, std::fabs(v));
    }
    EXPECT_NEAR(crossings, 16.6, 1.5);
    EXPECT_NEAR(peak, double(0.11f) * zpk::fast_tanh(double(1.7f)), 1e-3);
}

TEST(Wow, DepthModulatesTheDelayWithinItsSpan) {
    // A 1 kHz sine through the stage with and without wow: the same level, a moving phase.
    auto run_with = [](double depth) {
        auto v = vinyl_at(48000.0f, 0.0f);
        Vinyl_params p = v->params();
        p.wow_depth = depth;
        v->set_params(p);
        std::vector<float64x2> x(96000);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = float64x2{0.5 * std::sin(2.0 * zpk::pi * 1000.0 * double(i) / 48000.0)};
        v->process(x.data(), x.size());
        return x;
    };
    const auto still = run_with(0.0), moving = run_with(1.0);
    double diff = 0.0, level_still = 0.0, level_moving = 0.0;
    for (std::size_t i = 48000; i < still.size(); ++i) {
        diff = std::max(diff, std::fabs(still[i].left() - moving[i].left()));
        level_still += still[i].left() * still[i].left();
        level_moving += moving[i].left() * moving[i].left();
        ASSERT_TRUE(std::isfinite(moving[i].left()));
    }
    EXPECT_GT(diff, 0.1);                                        // the phase moves
    EXPECT_NEAR(db(level_moving / level_still) / 2.0, 0.0, 0.5); // the level does not
}

TEST(Vinyl, ADepthSwitchedOnAfterARestAtZeroSoundsAsIfNothingHadRested) {
    // At a depth of 1e-300 no read moves, but nothing rests either: the oscillators, the jitter and the
    // tracing's modulation run all along. A depth of exactly 0 must sound the same, before and after
    // the depth comes on, after a short rest, after one longer than the tracing keeps its input for,
    // and after a minute, over which the jitter takes some 66 holds. The resting state is brought
    // forward to rounding (the stepped jitter lowpass's own, magnified by its 2 Hz poles: 1.3e-8 here
    // at 48 kHz, 1.7e-7 at 192 kHz); a lowpass settled one step short is off by 3e-4, one carried
    // through the holds of a minute by its step matrix squared again and again by 2.8e-4 at 192 kHz,
    // a phase one step short per block by 1, and the modulation restarted from silence by 0.05.
    enum Field { wow, tracing, both };
    struct Case {
        float rate;
        double rest_s;
        std::vector<Field> fields;
    };
    const Case cases[] = {{48000.0f, 0.1, {wow, tracing, both}},
                          {48000.0f, 1.0, {wow, tracing, both}},
                          {48000.0f, 60.0, {both}},
                          {192000.0f, 60.0, {both}}};
    for (const Case& c : cases)
        for (Field field : c.fields) {
            // The two run side by side, a block at a time: a minute at 192 kHz is not kept.
            std::unique_ptr<Vinyl_sim> rested = vinyl_at(c.rate, 30.0f), running = vinyl_at(c.rate, 30.0f);
            auto set_depth = [field](Vinyl_sim& v, double depth) {
                Vinyl_params p = v.params();
                if (field != tracing)
                    p.wow_depth = depth;
                if (field != wow)
                    p.tracing_depth = depth;
                p.wow_shape = 0.3;
                v.set_params(p);
            };
            set_depth(*rested, 0.0);
            set_depth(*running, 1e-300);
            const std::size_t rest = std::size_t(c.rest_s * double(c.rate));
            const std::size_t total = rest + std::size_t(c.rate / 2.0f);
            constexpr std::size_t block = 4096;
            std::vector<float64x2> a(block), b(block);
            double worst = 0.0;
            std::size_t at = 0;
            for (std::size_t start = 0; start < total;) {
                if (start == rest) {
                    set_depth(*rested, 0.8);
                    set_depth(*running, 0.8);
                }
                const std::size_t n = std::min(block, (start < rest ? rest : total) - start);
                for (std::size_t i = 0; i < n; ++i) {
                    const double t = double(start + i) / double(c.rate);
                    a[i] = b[i] = {0.5 * std::sin(2.0 * zpk::pi * 1000.0 * t),
                                   0.3 * std::sin(2.0 * zpk::pi * 90.0 * t)};
                }
                rested->process(a.data(), n);
                running->process(b.data(), n);
                for (std::size_t i = 0; i < n; ++i)
                    for (int lane : {0, 1})
                        if (const double e = std::abs(a[i][lane] - b[i][lane]); e > worst) {
                            worst = e;
                            at = start + i;
                        }
                start += n;
            }
            EXPECT_LE(worst, 1e-6) << c.rate << " Hz, rest " << c.rest_s << " s, field " << field
                                   << ": worst at sample " << at << " (the rest ends at " << rest << ")";
        }
}

TEST(Tracing, DepthModulatesTheDelayAndStaysFinite) {
    auto run_with = [](double depth) {
        auto t = std::make_unique<Tracing_delay>();
        t->prepare(48000.0f);
        zpk::design_tilt(t->tilt, -24.0, 20.0, 20000.0);
        t->depth_target = depth;
        std::vector<double> y;
        for (int i = 0; i < 48000; ++i) {
            const double x = 0.5 * std::sin(2.0 * zpk::pi * 3000.0 * double(i) / 48000.0);
            y.push_back(t->process(float64x2{x, -x * 0.5}).left());
        }
        return y;
    };
    const auto still = run_with(0.0), moving = run_with(1.0);
    double diff = 0.0, peak = 0.0;
    for (std::size_t i = 24000; i < still.size(); ++i) {
        ASSERT_TRUE(std::isfinite(moving[i]));
        diff = std::max(diff, std::fabs(moving[i] - still[i]));
        peak = std::max(peak, std::fabs(moving[i]));
    }
    EXPECT_GT(diff, 0.01); // the signal's own level moves its delay
    EXPECT_LT(peak, 1.0);
}

TEST(Tracing, ACountBeyondItsStoreCatchesUpOverTheStoreOnce) {
    // However the count of inputs kept while unmodulated came to say more than the store holds (a setup
    // racing a block resets it while a catch-up counts it down, and it wraps below 0), the catch-up runs
    // over the store once and sounds as after the longest rest the store supports.
    auto rested = [] {
        auto t = std::make_unique<Tracing_delay>();
        t->prepare(48000.0f);
        zpk::design_tilt(t->tilt, -24.0, 20.0, 20000.0);
        for (int i = 0; i < 24000; ++i) {
            const double x = 0.5 * std::sin(2.0 * zpk::pi * 90.0 * double(i) / 48000.0);
            t->process(float64x2{x, -x * 0.5});
        }
        return t;
    };
    auto modulated = [](Tracing_delay& t) {
        t.depth_target = 0.8;
        std::vector<float64x2> y(4800);
        for (std::size_t i = 0; i < y.size(); ++i)
            y[i] = t.process(float64x2{0.3 * std::sin(2.0 * zpk::pi * 3000.0 * double(i) / 48000.0)});
        return y;
    };
    const auto longest = rested();
    ASSERT_LT(longest->kept_capacity(), 24000u); // the rest outlasts the store
    const auto expected = modulated(*longest);
    const std::size_t store = longest->kept_capacity();
    for (std::size_t count : {store + 1, 3 * store + 5, std::size_t(0) - 128}) {
        const auto t = rested();
        t->set_unmodulated(count);
        const auto y = modulated(*t);
        // The modulation ring moves one write per input: as many as after the longest rest.
        EXPECT_EQ(t->modulation_position, longest->modulation_position) << count;
        EXPECT_TRUE(y == expected) << "count " << count;
    }
}

// Converter

using Adc = Adc_sim<float64x2>;

std::unique_ptr<Adc> adc_at(float rate) {
    auto a = std::make_unique<Adc>();
    a->prepare(rate);
    return a;
}

/// A bank at 88.2 kHz with the converter's designs for a target rate, heading for a type.
Filter_bank bank_at_88k(Filter_bank::Kind kind, double target_rate, double type) {
    const auto a = adc_at(88200.0f);
    Filter_bank bank{kind};
    bank.prepare(88200.0f);
    bank.set_designs(Adc_designs::make(a->prototypes(), target_rate, 88200.0f));
    bank.target_type = type;
    return bank;
}

TEST(Adc, QuantisesTheSoftClipToTwentyBits) {
    auto a = adc_at(88200.0f);
    a->set_params({1.0, 1.0, 2.0, 44100.0, 3.0, 0.0, 1.0});
    EXPECT_EQ(a->level_bits(), 20.0);
    // Through the filters the exact levels blur; the quantiser itself is checked by the zero input.
    std::vector<float64x2> z(4000, float64x2{0.0});
    a->process(z.data(), z.size());
    for (const float64x2& s : z)
        ASSERT_EQ(s, float64x2{0.0});
    // Rounding to the nearest of 2^20 - 1 steps: below half a step nothing gets through.
    auto quiet = [&](double amplitude) {
        auto b = adc_at(88200.0f);
        b->set_params({1.0, 1.0, 2.0, 44100.0, 3.0, 0.0, 1.0});
        double peak = 0.0;
        for (int i = 0; i < 20000; ++i) {
            const double x = amplitude / 1048575.0 * std::sin(2.0 * zpk::pi * 500.0 * i / 88200.0);
            peak = std::max(peak, std::fabs(b->process(float64x2{x}).left()));
        }
        return peak;
    };
    EXPECT_EQ(quiet(0.49), 0.0);
    EXPECT_GT(quiet(0.6), 0.3 / 1048575.0);
}

TEST(Adc, AfterPrepareQuantisesToSixteenBitsAtTheHifiRate) {
    auto a = adc_at(88200.0f);
    EXPECT_EQ(a->level_bits(), 16.0);
    EXPECT_EQ(a->params().anti_alias_type, 0.0);
    EXPECT_EQ(a->params().target_rate, 44100.0);
}

TEST(Adc, GradesSetThePeriodAndHarmonicsOfTheImpulseTrain) {
    const std::tuple<double, double, double> cases[] = {
        {44100.0, 2.0, 3.0}, {22050.0, 4.0, 5.0}, {11025.0, 8.0, 9.0}, {5512.5, 16.0, 17.0}};
    for (const auto& [target, period, harmonics] : cases) {
        hrvn::Blit_osc o;
        o.set_frequency(target, 88200.0);
        EXPECT_EQ(o.period, period) << target;
        EXPECT_EQ(o.harmonics, harmonics) << target;
    }
}

/// Amplitude of the f Hz component of x (from sample `from` on).
double component(const std::vector<float64x2>& x, double f, double rate, std::size_t from) {
    double re = 0.0, im = 0.0;
    for (std::size_t i = from; i < x.size(); ++i) {
        re += x[i].left() * std::cos(2.0 * zpk::pi * f * double(i) / rate);
        im += x[i].left() * std::sin(2.0 * zpk::pi * f * double(i) / rate);
    }
    return 2.0 * std::hypot(re, im) / double(x.size() - from);
}

TEST(Adc, HoldsTheSignalAtTheGradeRate) {
    // A 300 Hz sine held at 5512.5 Hz has an image at 5212.5 Hz about 25 dB down (the hold's sinc);
    // held at 44.1 kHz it has none there.
    auto image_db = [](double target) {
        auto a = adc_at(88200.0f);
        a->set_params({1.0, 1.0, 2.0, target, 3.0, 0.0, 1.0});
        std::vector<float64x2> x(88200);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = float64x2{0.5 * std::sin(2.0 * zpk::pi * 300.0 * double(i) / 88200.0)};
        a->process(x.data(), x.size());
        return db(component(x, 5212.5, 88200.0, 22050) / component(x, 300.0, 88200.0, 22050));
    };
    EXPECT_NEAR(image_db(5512.5), -25.0, 3.0);
    EXPECT_LT(image_db(44100.0), -80.0);
}

TEST(FilterBank, TypesWithoutAGroupAreSilentAndPostTypeZeroPasses) {
    Filter_bank aa = bank_at_88k(Filter_bank::Kind::anti_alias, 44100.0, 3.0);
    Filter_bank post = bank_at_88k(Filter_bank::Kind::post, 44100.0, 0.0);
    std::vector<float64x2> x(30000, float64x2{0.25}), y = x;
    aa.process(x.data(), x.size());
    post.process(y.data(), y.size());
    EXPECT_EQ(x.back(), float64x2{0.0});
    for (const float64x2& s : y)
        ASSERT_EQ(s, float64x2{0.25});
}

TEST(FilterBank, PostTypeOneIsAFirstOrderLowpassAtHalfTheTargetRate) {
    Filter_bank post = bank_at_88k(Filter_bank::Kind::post, 22050.0, 1.0);
    for (int i = 0; i < 20000; ++i)
        post.process(float64x2{0.0}); // the selector settles on type 1
    auto g = [&](double f) {
        return db(pelmot_test::gain_at([&](float64x2 x) { return post.process(x); }, f, 88200.0));
    };
    EXPECT_NEAR(g(11025.0), -3.01, 0.05);
    EXPECT_NEAR(g(100.0), 0.0, 0.01);
    EXPECT_LT(g(40000.0), -20.0);
}

TEST(FilterBank, PostTypeTwoFollowsTheAntiAliasType) {
    auto a = adc_at(88200.0f);
    a->set_params({1.0, 1.0, 1.0, 44100.0, 3.0, 2.0, 1.0});
    EXPECT_EQ(a->post().target_type, 3.0);
    a->set_params({1.0, 1.0, 2.0, 44100.0, 3.0, 2.0, 1.0});
    EXPECT_EQ(a->post().target_type, 4.0);
    a->set_params({1.0, 1.0, 2.0, 44100.0, 3.0, 1.0, 1.0});
    EXPECT_EQ(a->post().target_type, 1.0);
}

TEST(FilterBank, GlidesBetweenTypesWithoutAJump) {
    Filter_bank aa = bank_at_88k(Filter_bank::Kind::anti_alias, 22050.0, 2.0);
    double previous = 0.0, largest_step = 0.0;
    for (int i = 0; i < 20000; ++i) {
        const double y = aa.process(float64x2{1.0}).left();
        if (i > 2000)
            largest_step = std::max(largest_step, std::fabs(y - previous));
        previous = y;
    }
    EXPECT_NEAR(previous, 1.0, 1e-6);
    EXPECT_LT(largest_step, 1e-3);
    EXPECT_TRUE(aa.selector().at_rest(2.0) || std::fabs(aa.selector().y - 2.0) < 1e-7);
}

TEST(Adc, MuLawQuantisesToEightBits) {
    // Eight bits of mu-law: fine steps near zero, coarse ones near full scale.
    const double small = mulaw_quantise(float64x2{0.001}).left();
    const double large = mulaw_quantise(float64x2{0.9}).left();
    EXPECT_NEAR(small, 0.001, 0.0002);
    EXPECT_NEAR(large, 0.9, 0.02);
    EXPECT_EQ(mulaw_quantise(float64x2{0.0}).left(), 0.0);
    EXPECT_EQ(mulaw_quantise(float64x2{-0.5}).left(), -mulaw_quantise(float64x2{0.5}).left());
    std::vector<double> levels;
    for (double v = -1.0; v <= 1.0; v += 1.0 / 4096.0)
        levels.push_back(mulaw_quantise(float64x2{v}).left());
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    EXPECT_LE(levels.size(), 256u);
    EXPECT_GE(levels.size(), 250u);
}

TEST(Adc, AntiderivativeShapersFollowTheirShapeForSlowInput) {
    Adaa_shaper soft{48000.0f, false, 0.0, 0.0, soft_clip, soft_clip_antiderivative};
    Adaa_shaper wide{48000.0f, false, 0.0, 0.0, wide_clip, wide_clip_antiderivative};
    soft.prepare(88200.0f);
    EXPECT_TRUE(soft.oversampled);
    for (int i = 0; i < 2000; ++i) {
        const double x = 1.6 * std::sin(2.0 * zpk::pi * double(i) / 2000.0);
        const double xm = 1.6 * std::sin(2.0 * zpk::pi * (double(i) - 0.5) / 2000.0);
        if (i > 0) {
            EXPECT_NEAR(soft.process(float64x2{x}).left(), soft_clip(xm), 2e-3) << i;
            EXPECT_NEAR(wide.process(float64x2{x}).left(), wide_clip(xm), 2e-3) << i;
        } else {
            soft.process(float64x2{x});
            wide.process(float64x2{x});
        }
    }
    // Each antiderivative is continuous where its shaper changes form.
    EXPECT_NEAR(soft_clip_antiderivative(1.0 - 1e-9), soft_clip_antiderivative(1.0 + 1e-9), 1e-6);
    EXPECT_NEAR(wide_clip_antiderivative(1.25 - 1e-9), wide_clip_antiderivative(1.25 + 1e-9), 1e-6);
}

// Compressor

std::unique_ptr<Compressor> compressor_with(double amount, double wet = 1.0) {
    auto c = std::make_unique<Compressor>();
    c->prepare(48000.0f);
    c->settings = {1.0, amount, double(0.1f), 40.0, 0.75, 1.0, wet};
    c->set_envelope_times(double(0.1f), 40.0);
    c->detector().set_times(double(0.1f), 40.0);
    return c;
}

double settled_gain(Compressor& c, double level) {
    double y = 0.0;
    for (int i = 0; i < 48000; ++i)
        y = c.process(float64x2{level}).left();
    return y / level;
}

TEST(Compressor, AtZeroAmountQuietSignalsComeOutLouderByTheRatio) {
    auto c = compressor_with(double(zpk::fast_exp2f(0.0f) * 0.125f - 0.125f));
    EXPECT_NEAR(settled_gain(*c, 0.0003), 1.2, 1e-4);
    auto d = compressor_with(0.0);
    EXPECT_NEAR(settled_gain(*d, 0.5), 1.0, 0.05);
}

TEST(Compressor, FullAmountSquashesLoudSignals) {
    auto c = compressor_with(1.0);
    const double loud = settled_gain(*c, 0.5) * 0.5;
    auto d = compressor_with(1.0);
    const double quiet = settled_gain(*d, 0.05) * 0.05;
    EXPECT_LT(db(loud) - db(quiet), 8.0); // 20 dB in, under 8 dB out
}

TEST(Compressor, EachLaneTakesItsOwnSegmentOfTheCurve) {
    // Left loud (above the upper knee), right quiet (between the knees, then below the lower one):
    // each lane comes out as it does with the same signal in both lanes.
    auto mixed = compressor_with(0.6), loud = compressor_with(0.6), quiet = compressor_with(0.6);
    std::vector<float64x2> a(64), b(64), c(64);
    for (int block = 0; block < 200; ++block) {
        for (int i = 0; i < 64; ++i) {
            const double t = double(block * 64 + i);
            const double l = 0.95 * std::sin(0.03 * t),
                         r = (block < 100 ? 0.02 : 0.0002) * std::sin(0.05 * t);
            a[i] = {l, r};
            b[i] = float64x2{l};
            c[i] = float64x2{r};
        }
        mixed->process(a.data(), 64);
        loud->process(b.data(), 64);
        quiet->process(c.data(), 64);
        for (int i = 0; i < 64; ++i) {
            ASSERT_EQ(a[i].left(), b[i].left()) << block << " " << i;
            ASSERT_EQ(a[i].right(), c[i].right()) << block << " " << i;
        }
    }
}

TEST(Compressor, GainCurveIsOneAtTheLowerKneeAndContinuousAtTheUpper) {
    const double r = 64.9, l = 1.0 - r * 0.001953125, u = double(0.1f) - double(0.2f) * 0.25;
    const double k1 = Compressor::knee_low, k2 = Compressor::knee_high;
    EXPECT_EQ((Compressor::lower_segment(k1, l, r)) / k1, 1.0);
    const double below = Compressor::lower_segment(k2 * (1.0 - 1e-9), l, r) / (k2 * (1.0 - 1e-9));
    const double above = (zpk::fast_pow(1.0 + 1e-9, u) / (k2 * (1.0 + 1e-9))) *
                         (Compressor::lower_segment(k2, l, r) / Compressor::upper_segment(k2, u));
    EXPECT_NEAR(below, above, 1e-6);
}

TEST(Compressor, DetectorCutoffsStayBelowHalfTheRateAtAnyRate) {
    // Below 2 Hz the ceiling lies under the 1 Hz floor; the ceiling wins.
    for (float rate : {0.5f, 1.5f, 2.0f, 2.1f, 1000.0f, 48000.0f}) {
        const double top = std::min(double(rate * 0.5f), 0.49 * double(rate));
        for (double ms : {0.01, 0.5, 40.0, 1000.0, 2000.0, 1e6}) {
            Detector d;
            d.prepare(rate);
            d.set_times(ms, ms);
            for (const zpk::Svf* f : {&d.attack_follower(), &d.release_follower()}) {
                EXPECT_LE(f->cutoff.left(), top) << rate << " Hz, " << ms << " ms";
                EXPECT_GE(f->cutoff.left(), std::min(1.0, top)) << rate << " Hz, " << ms << " ms";
            }
        }
    }
}

TEST(Compressor, DryPassesTheInputAndSilenceStaysSilent) {
    auto c = compressor_with(0.5, 0.0);
    for (int i = 0; i < 1000; ++i) {
        const float64x2 x{std::sin(0.01 * i), std::cos(0.02 * i)};
        ASSERT_EQ(c->process(x), x);
    }
    auto d = compressor_with(0.5);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(d->process(float64x2{0.0}), float64x2{0.0});
}

// Mapping

TEST(Mapping, NoiseDriveAndSlamMapAsTabled) {
    struct Case {
        float noise, drive, slam;
        double hiss, density, drive_gain, makeup, amount, slam_makeup;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0001496, 0.0, 0.99999994, 1.0000002, -7.45e-9, 0.99999994},
        {50.0f, 12.0f, 50.0f, 0.007448, 0.25, 3.981, 0.3803, 0.25, 1.2766},
        {100.0f, 24.0f, 100.0f, 0.03758, 1.0, 15.85, 0.2672, 1.0, 1.4125},
        {100.0f, 36.0f, 100.0f, 0.03758, 1.0, 63.10, 0.4290, 1.0, 1.4125},
    };
    for (const Case& c : cases) {
        const Chain_mapping m = Chain_mapping::from({1.0f, c.slam, c.noise, c.drive, 0.0f});
        EXPECT_NEAR(m.vinyl.hiss_gain, c.hiss, c.hiss * 1e-3);
        EXPECT_NEAR(m.vinyl.crackle_density, c.density, 1e-9);
        EXPECT_NEAR(m.adc.drive_gain, c.drive_gain, c.drive_gain * 1e-3);
        EXPECT_NEAR(m.adc.makeup_gain, c.makeup, c.makeup * 1e-3);
        EXPECT_NEAR(m.slam_amount, c.amount, 1e-6);
        EXPECT_NEAR(m.slam_makeup, c.slam_makeup, 1e-4);
        EXPECT_EQ(m.adc.bit_code, 3.0);
    }
    const Chain_mapping zero = Chain_mapping::from({1.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(zero.adc.drive_gain, double(0.99999994f));
    EXPECT_NE(zero.adc.makeup_gain, 1.0);
    EXPECT_EQ(zero.vinyl.tone, double(0.85f));
}

TEST(Mapping, GradesPickTheirRatesByTruncation) {
    const std::pair<float, double> cases[] = {{0.0f, 44100.0},   {1.0f, 22050.0}, {2.0f, 11025.0},
                                              {2.999f, 11025.0}, {3.0f, 5512.5},  {0.5f, 44100.0}};
    for (const auto& [grade, rate] : cases)
        EXPECT_EQ(Chain_mapping::from({1.0f, 0.0f, 0.0f, 0.0f, grade}).adc.target_rate, rate) << grade;
}

TEST(Mapping, SlamJustBelowZeroAndNoiseNotANumberStayFinite) {
    const Chain_mapping m = Chain_mapping::from({1.0f, -1e-6f, std::nanf(""), 0.0f, 0.0f});
    EXPECT_TRUE(std::isfinite(m.slam_makeup));
    EXPECT_TRUE(std::isfinite(m.slam_amount));
    EXPECT_EQ(m.vinyl.crackle_density, 0.0);
    EXPECT_NEAR(m.vinyl.hiss_gain, 0.0001496, 1e-7);
}

} // namespace
