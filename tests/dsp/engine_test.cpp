// The engine: smoothing, latency, the power switch, channels, meters and robustness.

#include "dsp/plug_dsp.h"
#include "tests/dsp/engine_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

using namespace pelmot_test;

// Runs whole engines on synthetic signals and checks what comes out, together with the smoother,
// ramp, latency and transport state they expose. Most tests take an engine from prepared(), set
// parameters by index 0 to 4, and push vectors through run_engine, which splits them into
// process() calls. Many checks compare two engines sample by sample with exact equality, so the
// engine has to be deterministic and independent of how its input is cut up. Parameters change
// only between process() calls, and an engine keeps its state from one run_engine call to the
// next, so the order of calls within a test matters.
struct Latency_case {
    float rate;
    bool oversampled;
    std::size_t taps;
    double ms;
    std::int32_t samples;
    std::size_t ring;
};

TEST(Engine, ReportsTheLatencyOfItsTable) {
    // The columns depend on each other. The sample count is the latency in milliseconds times the
    // rate, rounded up: at 44.1 kHz 1.9625 ms is 86.55 samples, reported as 87. The ring is the
    // next power of two above that count, so 125 samples fit in 128 while 135 need 256. A change
    // to one column usually moves the others.
    const Latency_case cases[] = {
        {22050.0f, true, 103, 2.0986, 47, 64},    {32000.0f, true, 103, 2.0140, 65, 128},
        {44100.0f, true, 103, 1.9625, 87, 128},   {48000.0f, true, 59, 1.3992, 68, 128},
        {88200.0f, false, 19, 0.7380, 66, 128},   {96000.0f, false, 19, 0.7325, 71, 128},
        {176400.0f, false, 19, 0.7040, 125, 128}, {192000.0f, false, 19, 0.7013, 135, 256},
    };
    for (const Latency_case& c : cases) {
        auto dsp = prepared(c.rate);
        EXPECT_EQ(dsp->chain().oversampled(), c.oversampled) << c.rate;
        EXPECT_EQ(dsp->chain().converter().interpolator.size(), c.taps) << c.rate;
        // The table holds four decimals, so the tolerance is half a unit of the last one.
        EXPECT_NEAR(dsp->latency_ms(), c.ms, 5e-5) << c.rate;
        EXPECT_EQ(dsp->latency_samples(), c.samples) << c.rate;
        EXPECT_EQ(dsp->dry_delay().ring.size(), c.ring) << c.rate;
    }
}

TEST(Engine, StartsAtTheDefaultsWithNothingMoving) {
    auto dsp = prepared(48000.0f);
    // Only parameter 0 starts nonzero. It also drives the enable ramp, which is why that ramp is
    // expected at 1 below.
    const float defaults[] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    for (std::uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(dsp->smoother(i).current, defaults[i]);
        EXPECT_EQ(dsp->smoother(i).remaining, 0);
    }
    EXPECT_EQ(dsp->enable_ramp().current, 1.0f);
    // The ramp length is in samples: 480 at 48 kHz is 10 ms.
    EXPECT_EQ(dsp->enable_ramp().length, 480.0f);
}

TEST(Engine, SmoothersTickPerBlockOfTheRateAndArriveInTwentyMilliseconds) {
    // The tick length grows with the rate so that smoothers step about 3000 times a second: 48000
    // / 16, 96000 / 32 and 192000 / 64 all give 3000, and 44100 / 16 gives 2756.25.
    const std::pair<float, std::uint32_t> cases[] = {
        {44100.0f, 16}, {48000.0f, 16}, {96000.0f, 32}, {192000.0f, 64}};
    for (const auto& [rate, tick] : cases) {
        auto dsp = prepared(rate);
        EXPECT_EQ(dsp->tick_length(), tick);
        dsp->set_param(3, 12.0f);
        // The cast drops the fraction: 44.1 kHz gives 55.125, so 55 ticks, and 48 kHz gives 60.
        const std::int32_t ticks = std::int32_t(rate / float(tick) * 0.02f);
        EXPECT_EQ(dsp->smoother(3).remaining, ticks);
        // One sample beyond the glide leaves room for the tick after the last step, which the
        // third run below needs. At 48 kHz that is 60 * 16 + 1 = 961 samples.
        Stereo in(std::size_t(ticks) * tick + 1), out(in.left.size());
        float meters[2] = {};
        // Ticks fall before samples 0, N, 2N, ...: after (ticks - 1) N samples one step is left.
        run_engine(*dsp, in, out, 37, meters, 0, std::size_t(ticks - 1) * tick);
        EXPECT_EQ(dsp->smoother(3).remaining, 1) << rate;
        EXPECT_LT(dsp->smoother(3).current, 12.0f);
        // A single sample is enough: at 48 kHz it is sample 944, the one that sets off the 60th
        // tick. The pieces of 37 never line up with the tick length, so this also needs the tick
        // phase to carry over between process() calls.
        run_engine(*dsp, in, out, 37, meters, std::size_t(ticks - 1) * tick, 1);
        EXPECT_EQ(dsp->smoother(3).remaining, 0) << rate;
        // The steps add up in float; the tick after them lands on the target.
        EXPECT_NEAR(dsp->smoother(3).current, 12.0f, 12.0f / float(ticks));
        // At 48 kHz this covers samples 945 to 960, and the tick before sample 960 replaces the
        // summed value with the exact target.
        run_engine(*dsp, in, out, 37, meters, std::size_t(ticks - 1) * tick + 1, tick);
        EXPECT_EQ(dsp->smoother(3).current, 12.0f);
    }
}

TEST(Engine, ClampsValuesAndIgnoresUnknownIndicesAndNotANumber) {
    auto dsp = prepared(48000.0f);
    // Out-of-range values are pulled to the nearest end instead of being refused, so the smoother
    // still gets a new target.
    dsp->set_param(2, 150.0f);
    EXPECT_EQ(dsp->smoother(2).target, 100.0f);
    dsp->set_param(4, 3.7f);
    EXPECT_EQ(dsp->smoother(4).target, 3.0f);
    dsp->set_param(3, -5.0f);
    EXPECT_EQ(dsp->smoother(3).target, 0.0f);
    dsp->set_param(1, 40.0f);
    // A NaN must leave the earlier target of 40 in place, whether it arrives through set_param or
    // as a ramp event.
    dsp->set_param(1, std::numeric_limits<float>::quiet_NaN());
    dsp->on_event({hrvn::Param_ramp{1, std::nan(""), 64}});
    EXPECT_EQ(dsp->smoother(1).target, 40.0f);
    dsp->set_param(7, 1.0f);
    dsp->on_event({hrvn::Param_value{99, 1.0}});
    dsp->on_event({hrvn::Latency_change{12}});
    // Parameter 0 feeds two things. The smoother keeps the raw 0.2, while the enable ramp takes it
    // as off and heads for 0.
    dsp->on_event({hrvn::Param_ramp{0, 0.2, 64}});
    EXPECT_EQ(dsp->enable_ramp().target, 0.0f);
    EXPECT_EQ(dsp->smoother(0).target, 0.2f);
}

/// A low sine through the engine, switched off: its phase lag against the input.
double dry_delay_of(float rate) {
    auto dsp = prepared(rate);
    dsp->set_param(0, 0.0f);
    const std::size_t n = std::size_t(rate);
    // One second of a 100 Hz tone. Half its period is 240 samples at 48 kHz, well above the delay
    // of about 67, so the phase found below has only one reading.
    Stereo in(n), out(n);
    const double w = 2.0 * 3.141592653589793 * 100.0 / rate;
    for (std::size_t i = 0; i < n; ++i)
        in.left[i] = in.right[i] = float(0.5 * std::sin(w * double(i)));
    float meters[2] = {};
    run_engine(*dsp, in, out, 128, meters);
    // Correlating with sine and cosine gives the phase. For an output sin(w(i - D)) the sums are
    // proportional to cos(wD) and -sin(wD), so atan2 returns -wD. Only the second half is summed:
    // it lies past the fade to the dry path and holds 50 whole periods, over which the cross terms
    // cancel.
    double re = 0.0, im = 0.0;
    for (std::size_t i = n / 2; i < n; ++i) {
        re += out.left[i] * std::sin(w * double(i));
        im += out.left[i] * std::cos(w * double(i));
    }
    return -std::atan2(im, re) / w;
}

TEST(Engine, SwitchedOffPassesTheInputDelayedByTheLatency) {
    for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
        auto dsp = prepared(rate);
        // The measured delay is compared with the fractional latency, not the rounded sample
        // count: at 48 kHz about 67.16 samples, not 68. The tolerance of 0.01 sample would expose
        // a dry path that delays by whole samples only.
        EXPECT_NEAR(dry_delay_of(rate), dsp->latency_ms() * 0.001 * rate, 0.01) << rate;
    }
}

TEST(Engine, SwitchedOffPassesLoudAndHugeInputAsItIs) {
    // The chain's input is bounded, the dry path's is not: switched off, the output is the input
    // through the dry delay alone, also far beyond full scale.
    hrvn::Plug_dsp dsp;
    // Switching off before prepare() means there is no fade: the engine starts on the dry path, so
    // the comparison can begin at sample 0.
    dsp.set_param(0, 0.0f);
    dsp.prepare(48000.0f);
    hrvn::Dry_delay delay;
    // The reference delay takes its length from the engine, so the engine has to be prepared
    // first.
    delay.prepare(48000.0f, dsp.latency_ms());
    const std::size_t n = 3000;
    Stereo in(n), out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float tone = float(std::sin(0.01 * double(i)));
        // Stretches of 50 samples, every third one at 1e30, put huge and ordinary values in the
        // delay at the same time. The right side switches every 70 samples, so the two sides
        // change level at different places.
        in.left[i] = (i / 50) % 3 == 0 ? 1e30f * tone : tone;
        in.right[i] = (i / 70) % 2 == 0 ? std::numeric_limits<float>::max() * tone : 2e4f * tone;
    }
    float meters[2] = {};
    run_engine(dsp, in, out, 128, meters);
    for (std::size_t i = 0; i < n; ++i) {
        const wvx::float64x2 d = delay.process(wvx::float64x2{in.left[i], in.right[i]});
        // The delay works in double and can overshoot the float range. The expected value is
        // clamped before the cast, since a double outside that range has no defined conversion to
        // float.
        const double limit = std::numeric_limits<float>::max();
        ASSERT_EQ(out.left[i], float(std::clamp(d.left(), -limit, limit))) << i;
        ASSERT_EQ(out.right[i], float(std::clamp(d.right(), -limit, limit))) << i;
    }
}

TEST(Engine, FadesToTheDryPathInTenMilliseconds) {
    auto on = prepared(48000.0f), off = prepared(48000.0f);
    const std::size_t n = 4000;
    Stereo in(n), a(n), b(n);
    for (std::size_t i = 0; i < n; ++i)
        in.left[i] = in.right[i] = float(0.3 * std::sin(0.02 * double(i)));
    float meters[2] = {};
    // This engine is switched off before its first sample, so its own fade is over by sample 480
    // and b is purely dry from there on.
    off->set_param(0, 0.0f);
    run_engine(*off, in, b, 64, meters, 0, n);
    on->set_param(0, 0.0f);
    run_engine(*on, in, a, 64, meters, 0, 1000);
    // The same engine switched off from the start: equal from the end of the 480-sample fade on.
    auto fresh = prepared(48000.0f);
    Stereo c(n);
    run_engine(*fresh, in, c, 64, meters, 0, 500);
    // The fade starts at sample 500 and takes 480, so from sample 980 on the output must equal the
    // dry run exactly, with no trace of the chain left.
    fresh->set_param(0, 0.0f);
    run_engine(*fresh, in, c, 64, meters, 500, n - 500);
    for (std::size_t i = 500 + 480; i < n; ++i)
        ASSERT_EQ(c.left[i], b.left[i]) << i;
    // Sample 700 lies 200 samples into the fade. It must still differ, or the equality above would
    // also hold for an engine that switches at once.
    EXPECT_NE(c.left[500 + 200], b.left[500 + 200]);
}

TEST(Engine, MonoInputFeedsBothSidesAndMonoOutputTakesTheLeft) {
    const std::size_t n = 3000;
    Stereo in(n), mono_out(n), stereo_out(n);
    // Both sides carry the same tone, so the stereo engine gets exactly what the mono one should
    // make by copying its single input to both sides.
    for (std::size_t i = 0; i < n; ++i)
        in.left[i] = in.right[i] = float(0.4 * std::sin(0.013 * double(i)));
    float meters[2] = {};
    auto a = prepared(44100.0f), b = prepared(44100.0f);
    // The harness still passes two pointers, but the channel count of 1 limits the engine to the
    // first. The right output keeps the zeros it was built with, which is checked last.
    run_engine(*a, in, mono_out, 100, meters, 0, n, 1, 1);
    run_engine(*b, in, stereo_out, 100, meters, 0, n, 2, 2);
    for (std::size_t i = 0; i < n; ++i)
        ASSERT_EQ(mono_out.left[i], stereo_out.left[i]) << i;
    for (float r : mono_out.right)
        ASSERT_EQ(r, 0.0f); // untouched
}

TEST(Engine, MetersKeepTheLargestDryAndOutputValuesAcrossPieces) {
    auto dsp = prepared(48000.0f);
    const std::size_t n = 1000;
    Stereo in(n), out(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The right side is the louder one and its first peak is negative, so the meter has to
        // take magnitudes and the larger of the two sides.
        in.right[i] = float(-0.75 * std::sin(0.005 * double(i)));
        in.left[i] = float(0.5 * std::sin(0.005 * double(i)));
    }
    float meters[2] = {};
    // The pieces are 300, 300, 300 and 100 samples. The input peaks near sample 314 and leaves the
    // delay near 381, in the second piece. A meter cleared at each piece would end near 0.749,
    // outside the tolerance around 0.75.
    run_engine(*dsp, in, out, 300, meters);
    EXPECT_NEAR(meters[0], 0.75f, 1e-4f); // the dry path: the input, delayed
    float largest = 0.0f;
    for (std::size_t i = 0; i < n; ++i)
        largest = std::max({largest, std::fabs(out.left[i]), std::fabs(out.right[i])});
    EXPECT_NEAR(meters[1], largest, 1e-6f);
    EXPECT_GT(meters[1], 0.0f);
}

TEST(Engine, NonFiniteInputCountsAsSilence) {
    const std::size_t n = 6000;
    Stereo clean(n), dirty(n), a(n), b(n);
    for (std::size_t i = 0; i < n; ++i)
        clean.left[i] = clean.right[i] = dirty.left[i] = dirty.right[i] =
            float(0.3 * std::sin(0.05 * double(i)));
    // The clean run has a zero exactly where the dirty one has a value that is not finite, and
    // only on that side: at sample 1000 the right side keeps its tone in both. Equal outputs then
    // show that the bad value was replaced before it reached any filter state.
    clean.left[1000] = clean.right[2000] = clean.left[2001] = 0.0f;
    dirty.left[1000] = std::numeric_limits<float>::quiet_NaN();
    dirty.right[2000] = std::numeric_limits<float>::infinity();
    dirty.left[2001] = -std::numeric_limits<float>::infinity();
    float meters[2] = {};
    auto x = prepared(48000.0f), y = prepared(48000.0f);
    // Both engines need the same settings, and ones away from the defaults, so that a bad sample
    // would have to pass through a working chain.
    for (auto* d : {x.get(), y.get()}) {
        d->set_param(1, 60.0f);
        d->set_param(2, 50.0f);
        d->set_param(3, 12.0f);
    }
    run_engine(*x, clean, a, 128, meters);
    run_engine(*y, dirty, b, 128, meters);
    for (std::size_t i = 0; i < n; ++i) {
        ASSERT_TRUE(std::isfinite(b.left[i]) && std::isfinite(b.right[i])) << i;
        ASSERT_EQ(a.left[i], b.left[i]) << i;
    }
}

TEST(Engine, InputAtTheFloatLimitLeavesFinite) {
    auto dsp = prepared(44100.0f);
    dsp->set_param(0, 0.0f); // the dry path alone, whose all-pass can overshoot
    const std::size_t n = 4000;
    Stereo in(n), out(n);
    // The sign flips every three samples: 0 to 2 are at the negative limit, 3 to 5 at the positive
    // one. Such full-scale jumps are what drives an all-pass beyond its input level.
    for (std::size_t i = 0; i < n; ++i)
        in.left[i] = in.right[i] =
            (i / 3) % 2 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
    float meters[2] = {};
    run_engine(*dsp, in, out, 256, meters);
    for (std::size_t i = 0; i < n; ++i)
        ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << i;
}

TEST(Engine, SlamBackToZeroNeverGoesNotANumber) {
    // Moves from 5 % to 0 end a rounding error below zero about half the time.
    auto dsp = prepared(48000.0f);
    // A glide takes 60 ticks of 16 samples, 960 in all, so each move ends within its piece of 1024
    // and the samples after it run on the settled value.
    const std::size_t piece = 1024;
    Stereo in(piece), out(piece);
    for (std::size_t i = 0; i < piece; ++i)
        in.left[i] = in.right[i] = float(0.2 * std::sin(0.03 * double(i)));
    float meters[2] = {};
    for (int k = 0; k < 40; ++k) {
        // Even rounds go to 5, 5.74, 6.48 and so on, odd rounds back to 0. The changing start
        // gives each of the 20 returns its own rounding error.
        dsp->set_param(1, k % 2 == 0 ? 5.0f + 0.37f * float(k) : 0.0f);
        run_engine(*dsp, in, out, piece, meters);
        for (std::size_t i = 0; i < piece; ++i)
            ASSERT_TRUE(std::isfinite(out.left[i])) << k;
    }
}

TEST(Engine, StaysFiniteAndBoundedAtEveryRate) {
    // Below 44.1 kHz the designs would pass half the rate; they are held below it.
    for (float rate : {1000.0f, 8000.0f, 16000.0f, 22050.0f, 32000.0f, 44100.0f, 384000.0f, 1300000.0f}) {
        auto dsp = prepared(rate);
        // Half a second, but at least 4000 samples: at 1000 Hz half a second would be only 500.
        const std::size_t n = std::max<std::size_t>(std::size_t(rate / 2.0f), 4000);
        Stereo in(n), out(n);
        for (std::size_t i = 0; i < n; ++i) {
            // The tone is set as a fraction of the rate, 0.23 cycles per sample, so it stays below
            // half the rate in every case. The right side is a square wave with a period of 14
            // samples.
            in.left[i] = float(0.9 * std::sin(2.0 * 3.141592653589793 * 0.23 * double(i)));
            in.right[i] = (i / 7) % 2 ? 0.9f : -0.9f;
        }
        dsp->set_param(2, 100.0f);
        dsp->set_param(3, 36.0f);
        dsp->set_param(1, 100.0f);
        dsp->set_param(4, 3.0f);
        float meters[2] = {};
        run_engine(*dsp, in, out, 256, meters);
        float peak = 0.0f;
        for (std::size_t i = 0; i < n; ++i) {
            ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << rate << " " << i;
            peak = std::max({peak, std::fabs(out.left[i]), std::fabs(out.right[i])});
        }
        EXPECT_LT(peak, 8.0f) << rate;
    }
}

/// A small deterministic stream for the hostile run below.
struct Dice {
    std::uint64_t state;
    // A linear congruential step that wraps modulo 2^64. The low bits of such a generator repeat
    // after short cycles, so only the top 31 are returned.
    std::uint64_t next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return state >> 33;
    }
    // Scaling 31 bits by 2^-31 gives values from 0 up to but not including 1.
    double real() { return double(next()) * 0x1p-31; }
    // Gives 0 to n - 1; n must not be zero, as it is the divisor.
    std::size_t below(std::size_t n) { return std::size_t(next() % n); }
};

/// Runs the fixed settings and tone of the recovery check for about a second; returns the level of
/// its last 50 ms as {rms, peak} of both sides.
std::pair<double, double> settled_level(hrvn::Plug_dsp& dsp, float rate) {
    // All five parameters are set, because the hostile run leaves them at arbitrary values and the
    // fresh engine has its defaults. Only then are the two levels comparable.
    dsp.set_param(0, 1.0f);
    dsp.set_param(1, 50.0f);
    dsp.set_param(2, 0.0f);
    dsp.set_param(3, 10.8f);
    dsp.set_param(4, 1.0f);
    const std::size_t n = std::max<std::size_t>(std::size_t(rate), 4000);
    // The tail is 50 ms but never under 200 samples. At 1000 Hz that means 200 of 4000 samples,
    // where 50 ms would be just 50.
    const std::size_t tail = std::max<std::size_t>(std::size_t(rate / 20.0f), 200);
    // The tone is 441 Hz, or a seventh of the rate where that is lower: about 143 Hz at a rate of
    // 1000, which keeps it below half the rate.
    const double step = 2.0 * 3.141592653589793 * std::min(441.0, double(rate) / 7.0) / double(rate);
    Stereo in(n), out(n);
    for (std::size_t i = 0; i < n; ++i)
        in.left[i] = in.right[i] = float(0.5 * std::sin(step * double(i)));
    float meters[2] = {};
    run_engine(dsp, in, out, 512, meters);
    double sum = 0.0, peak = 0.0;
    for (std::size_t i = n - tail; i < n; ++i)
        for (float v : {out.left[i], out.right[i]}) {
            EXPECT_TRUE(std::isfinite(v)) << rate << " " << i;
            sum += double(v) * double(v);
            peak = std::max(peak, std::fabs(double(v)));
        }
    return {std::sqrt(sum / double(2 * tail)), peak};
}

TEST(Engine, SurvivesHostileInputAndAutomationAndRecoversAtEveryRate) {
    // Every rate a host may set, from far below the usual ones to far above them.
    for (float rate : {1000.0f, 1234.5678f, 2000.0f, 4000.0f, 6000.0f, 8000.0f, 11025.0f, 22050.0f, 44100.0f,
                       96000.0f, 384000.0f, 1300000.0f}) {
        auto dsp = prepared(rate);
        // The seed comes from the rate, so each rate has its own sequence and a failure repeats on
        // the next run.
        Dice dice{std::uint64_t(rate * 1000.0f)};
        const float inf = std::numeric_limits<float>::infinity();
        const float big = std::numeric_limits<float>::max();
        // The order matters: the first three entries are the ones that are not finite, and input
        // kind 4 draws from those alone. Parameters draw from all seven.
        const float wild[] = {
            std::numeric_limits<float>::quiet_NaN(), inf, -inf, -1e30f, 1e30f, 0.0f, 1e-40f};
        const std::size_t n = std::max<std::size_t>(std::size_t(rate / 2.0f), 20000);
        const double step = 2.0 * 3.141592653589793 * std::min(441.0, double(rate) / 7.0) / double(rate);
        Stereo in(n), out(n);
        std::size_t pos = 0;
        while (pos < n) {
            // Pieces are 1 to 700 samples long. The 1 + keeps the length above zero, without which
            // the loop could stand still.
            const std::size_t len = std::min(n - pos, 1 + dice.below(700));
            // Each piece its own kind of input: tone, loud, silence, denormal, not finite or at the limit.
            const std::size_t kind = dice.below(6);
            for (std::size_t i = pos; i < pos + len; ++i) {
                const float tone = float(0.7 * std::sin(step * double(i)));
                // Kind 3 scales the tone to at most 7e-40, below the smallest normal float of
                // about 1.2e-38, so the engine sees denormal input.
                const float x = kind == 0   ? tone
                                : kind == 1 ? 1e4f * tone
                                : kind == 2 ? 0.0f
                                : kind == 3 ? tone * 1e-39f
                                : kind == 4 ? wild[dice.below(3)]
                                            : (dice.below(2) ? big : -big);
                in.left[i] = x;
                // With kind 4 the right side keeps the tone, so one bad side next to a good one is
                // covered too.
                in.right[i] = kind == 4 ? tone : x;
            }
            // Each parameter has a one in three chance to move before a piece. Half of the moves
            // take a wild value, the others lie between -5 and 105, so some fall outside the
            // clamped ranges.
            for (std::uint32_t p = 0; p < 5; ++p)
                if (dice.below(3) == 0)
                    dsp->set_param(p, dice.below(2) ? wild[dice.below(7)] : float(dice.real() * 110.0 - 5.0));
            float meters[2] = {};
            run_engine(*dsp, in, out, len, meters, pos, len);
            for (std::size_t i = pos; i < pos + len; ++i)
                ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i]))
                    << rate << " Hz, sample " << i << ": " << out.left[i] << " " << out.right[i];
            pos += len;
        }
        // The run ends on the worst of them, switched on: a burst at the float limit, which the filters
        // must drain within the second below.
        Stereo burst(300);
        for (std::size_t i = 0; i < burst.left.size(); ++i)
            burst.left[i] = burst.right[i] = dice.below(2) ? big : -big;
        // If the last random setting left the switch off, the burst would reach only the dry path.
        // The 20 ms of silence that follow outlast the 10 ms fade, so the chain is fully on when
        // the burst arrives.
        dsp->set_param(0, 1.0f);
        Stereo silence(std::size_t(rate * 0.02f) + 1), ignored(silence.left.size());
        float meters[2] = {};
        run_engine(*dsp, silence, ignored, 64, meters);
        Stereo burst_out(burst.left.size());
        run_engine(*dsp, burst, burst_out, 64, meters);
        for (std::size_t i = 0; i < burst.left.size(); ++i)
            ASSERT_TRUE(std::isfinite(burst_out.left[i]) && std::isfinite(burst_out.right[i]))
                << rate << " " << i;
        // Once the input and settings are sane again, it sounds as a fresh instance does.
        const auto [rms, peak] = settled_level(*dsp, rate);
        auto fresh = prepared(rate);
        const auto [fresh_rms, fresh_peak] = settled_level(*fresh, rate);
        // This also keeps the ratio in the next line meaningful: a silent reference would make the
        // decibel value infinite or NaN.
        EXPECT_GT(fresh_rms, 1e-3) << rate;
        EXPECT_NEAR(20.0 * std::log10(rms / fresh_rms), 0.0, 0.5) << rate;
        EXPECT_LT(peak, 1.5 * fresh_peak) << rate;
        EXPECT_LT(fresh_peak, 8.0) << rate;
    }
}

TEST(Engine, PreparedAgainKeepsTheTargetsEndsTheMotionAndClearsTheDryPath) {
    // Mid-flight: settings gliding, the power switch mid-fade, loud input in the dry path.
    auto moved = [](bool enabled) {
        auto dsp = prepared(48000.0f);
        Stereo loud(300, 0.9f, -0.9f), out(300);
        float meters[2] = {};
        // 300 samples are more than the 68 of latency at 48 kHz, so the dry path holds nothing but
        // loud input by now.
        run_engine(*dsp, loud, out, 300, meters);
        dsp->set_param(1, 70.0f);
        dsp->set_param(3, 20.0f);
        dsp->set_param(4, 2.0f);
        dsp->set_param(0, enabled ? 1.0f : 0.0f);
        // 200 samples end inside both motions: the glide needs 960 samples and the fade 480. The
        // second prepare() therefore meets them unfinished.
        run_engine(*dsp, loud, out, 300, meters, 0, 200);
        EXPECT_GT(dsp->smoother(1).remaining, 0);
        dsp->prepare(96000.0f);
        return dsp;
    };
    // Parameter 2 is not touched by moved(), so its default of 0 is expected.
    const float targets[] = {1.0f, 70.0f, 0.0f, 20.0f, 2.0f};
    auto dsp = moved(true);
    EXPECT_EQ(dsp->sample_counter(), 0u);
    for (std::uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(dsp->smoother(i).target, targets[i]) << i;
        EXPECT_EQ(dsp->smoother(i).current, targets[i]) << i;
        EXPECT_EQ(dsp->smoother(i).remaining, 0) << i;
    }
    // It then sounds as an engine given the same settings before its first prepare.
    auto fresh = std::make_unique<hrvn::Plug_dsp>();
    for (std::uint32_t i = 0; i < 5; ++i)
        fresh->set_param(i, targets[i]);
    fresh->prepare(96000.0f);
    Stereo in(3000), a(3000), b(3000);
    for (std::size_t i = 0; i < in.left.size(); ++i) {
        in.left[i] = float(0.5 * std::sin(0.03 * double(i)));
        in.right[i] = float(0.2 * std::sin(0.011 * double(i)));
    }
    float meters[2] = {};
    run_engine(*dsp, in, a, 256, meters);
    run_engine(*fresh, in, b, 256, meters);
    for (std::size_t i = 0; i < in.left.size(); ++i) {
        ASSERT_EQ(a.left[i], b.left[i]) << i;
        ASSERT_EQ(a.right[i], b.right[i]) << i;
    }
    // Switched off mid-fade, it is off at once, and the dry path holds none of the loud input.
    auto off = moved(false);
    EXPECT_EQ(off->enable_ramp().current, 0.0f);
    // The output starts at 9, so a sample the engine fails to write is caught as well as one left
    // over from the loud input.
    Stereo silence(1000), out(1000, 9.0f, 9.0f);
    run_engine(*off, silence, out, 256, meters);
    for (std::size_t i = 0; i < out.left.size(); ++i)
        ASSERT_TRUE(out.left[i] == 0.0f && out.right[i] == 0.0f) << i;
}

TEST(Engine, RefusesRatesOutsideItsRangeAndChangesNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Both ends are taken. Just outside them, in double, lies a rate that rounds to an end in float.
    for (double rate : {1000.0, 1536000.0}) {
        hrvn::Plug_dsp dsp;
        EXPECT_TRUE(dsp.prepare_at_host_rate(rate)) << rate;
        EXPECT_EQ(dsp.sample_rate(), float(rate));
        EXPECT_TRUE(dsp.prepare(float(rate))) << rate;
    }
    // Pairs a refused rate with whether its float form is refused too, since prepare() takes a
    // float and prepare_at_host_rate() a double.
    struct Refused {
        double rate;
        bool in_float_too; // false: the float nearest to it is an end of the range
    };
    // The first two rates are one double step outside the range. The one just under 1000 becomes
    // exactly 1000 as a float, which prepare() accepts, so only the double version can tell it
    // from a valid rate. The next two are one float step outside and stay outside in either type.
    const Refused refused[] = {{std::nextafter(1000.0, 0.0), false},
                               {std::nextafter(1536000.0, inf), false},
                               {double(std::nextafter(1000.0f, 0.0f)), true},
                               {double(std::nextafter(1536000.0f, 1e7f)), true},
                               {0.0, true},
                               {-0.0, true},
                               {-48000.0, true},
                               {nan, true},
                               {inf, true},
                               {-inf, true},
                               {1e9, true},
                               {1e22, true}};
    // An engine in mid-flight (a ramp running, a dry path full) goes on as its untouched twin does.
    auto engine = [] {
        auto dsp = prepared(44100.0f);
        dsp->set_param(1, 70.0f);
        dsp->set_param(2, 40.0f);
        // At 44.1 kHz the glide has 55 ticks. 300 samples cover 19 of them, so 36 are still to
        // come when the refused call arrives.
        Stereo in(300, 0.3f, -0.2f), out(300);
        float meters[2] = {};
        run_engine(*dsp, in, out, 300, meters);
        // Set after the run, so the whole fade to the dry path also lies ahead of the refused
        // call.
        dsp->set_param(0, 0.0f);
        return dsp;
    };
    const auto twin = engine();
    Stereo in(2000), expected(2000);
    for (std::size_t i = 0; i < in.left.size(); ++i)
        in.left[i] = in.right[i] = float(0.4 * std::sin(0.05 * double(i)));
    float twin_meters[2] = {};
    run_engine(*twin, in, expected, 256, twin_meters);
    for (const auto& [rate, in_float_too] : refused) {
        auto dsp = engine();
        EXPECT_FALSE(dsp->prepare_at_host_rate(rate)) << rate;
        // Skipped for rates that round to an end of the range: prepare() would accept those and
        // reset the engine.
        if (in_float_too)
            EXPECT_FALSE(dsp->prepare(float(rate))) << rate;
        EXPECT_EQ(dsp->sample_rate(), 44100.0f) << rate;
        EXPECT_EQ(dsp->latency_samples(), 87) << rate;
        // The counter still shows the 300 samples from engine(); a successful prepare() would have
        // set it to 0.
        EXPECT_EQ(dsp->sample_counter(), 300u) << rate;
        Stereo out(2000);
        float meters[2] = {};
        run_engine(*dsp, in, out, 256, meters);
        for (std::size_t i = 0; i < out.left.size(); ++i) {
            ASSERT_EQ(out.left[i], expected.left[i]) << rate << " " << i;
            ASSERT_EQ(out.right[i], expected.right[i]) << rate << " " << i;
        }
    }
}

TEST(Engine, GivesSilenceWhenProcessedBeforePrepare) {
    hrvn::Plug_dsp dsp;
    // An input of 0.5 and an output filled with 9 tell silence apart from both a copied input and
    // an untouched buffer.
    Stereo in(64, 0.5f, 0.5f), out(64, 9.0f, 9.0f);
    float meters[2] = {};
    run_engine(dsp, in, out, 64, meters);
    for (float v : out.left)
        EXPECT_EQ(v, 0.0f);
}

TEST(Engine, TracksTheTransportWithoutTouchingTheSound) {
    auto dsp = prepared(48000.0f);
    std::vector<float> l(480), r(480), ol(480), orr(480);
    float* ins[2] = {l.data(), r.data()};
    float* outs[2] = {ol.data(), orr.data()};
    float meters[2] = {};
    // The block is built by hand because run_engine fills in no transport fields. It is reused for
    // the second call, with only the two positions changed.
    hrvn::Process_block b;
    b.inputs = {ins, 2};
    b.outputs = {outs, 2};
    b.sample_count = 480;
    b.meters = {meters, 2};
    b.playing = true;
    b.tempo = b.second_tempo = 120.0;
    b.musical_position = 8.0;
    b.sample_position = 96000;
    dsp->process(b); // resynchronises
    EXPECT_TRUE(dsp->playing());
    EXPECT_NEAR(dsp->tracked_musical_position(), 8.02, 1e-12); // 480 samples at 120 bpm
    EXPECT_EQ(dsp->tracked_sample_position(), 96480);
    b.musical_position = 8.0201; // drift within a thousandth: corrected, not jumped to
    // The tracked sample position already stands at 96480, so only the musical position disagrees
    // with the host, by 0.0001.
    b.sample_position = 96480;
    dsp->process(b);
    // The second block adds another 0.02 to the host's 8.0201. Without the correction the result
    // would be 8.04.
    EXPECT_NEAR(dsp->tracked_musical_position(), 8.0401, 1e-9);
}

} // namespace

namespace {

using namespace pelmot_test;

/// A render with every parameter moving at fixed samples, in pieces of `piece`.
Stereo automated(float rate, std::size_t piece) {
    const std::size_t n = std::size_t(rate * 0.25f);
    Stereo in(n), out(n);
    for (std::size_t i = 0; i < n; ++i) {
        in.left[i] = float(0.5 * std::sin(2.0 * 3.141592653589793 * 220.0 * double(i) / rate));
        in.right[i] = float(0.3 * std::sin(2.0 * 3.141592653589793 * 330.0 * double(i) / rate));
    }
    struct Move {
        std::size_t at;
        std::uint32_t index;
        double value;
    };
    // The list must stay sorted by sample, because the loop below only looks at the next entry.
    // The tightest spot is n / 3 + 700 before n / 2: at 32 kHz n is 8000, giving 3366 and 4000.
    const Move moves[] = {{0, 1, 40.0},        {0, 2, 60.0},           {n / 8, 3, 20.0},
                          {n / 5, 4, 3.0},     {n / 3, 0, 0.0},        {n / 3 + 700, 0, 1.0},
                          {n / 2, 4, 1.0},     {n / 2 + 3, 1, 0.0},    {2 * n / 3, 2, 100.0},
                          {3 * n / 4, 3, 0.0}, {3 * n / 4 + 1, 4, 0.0}};
    auto dsp = prepared(rate);
    float meters[2] = {};
    std::size_t pos = 0, next = 0;
    while (pos < n) {
        // A loop and not an if, because two moves can share a sample, as the first two do at 0.
        while (next < std::size(moves) && moves[next].at <= pos) {
            dsp->on_event({hrvn::Param_value{moves[next].index, moves[next].value}});
            ++next;
        }
        std::size_t end = std::min(n, pos + piece);
        // A piece is cut short at the next move, so each event lands on the same sample whatever
        // the piece size. With n = 8000 and pieces of 333 the cuts are 333, 666, 999 and then
        // 1000, where parameter 3 moves. The moves due at pos are already consumed, so the end
        // always lies beyond pos.
        if (next < std::size(moves))
            end = std::min(end, moves[next].at);
        run_engine(*dsp, in, out, end - pos, meters, pos, end - pos);
        pos = end;
    }
    return out;
}

TEST(Engine, BlockSizeMakesNoDifferenceAtAnyRate) {
    for (float rate : {32000.0f, 44100.0f, 88200.0f, 176400.0f}) {
        // Single-sample pieces are the reference. Sizes 7 and 333 cut across the smoother ticks,
        // while 4096 spans many ticks in one call.
        const Stereo a = automated(rate, 1);
        for (std::size_t piece : {7u, 333u, 4096u}) {
            const Stereo b = automated(rate, piece);
            for (std::size_t i = 0; i < a.left.size(); ++i) {
                ASSERT_TRUE(std::isfinite(b.left[i]) && std::isfinite(b.right[i])) << rate << " " << i;
                ASSERT_EQ(a.left[i], b.left[i]) << rate << " " << piece << " " << i;
                ASSERT_EQ(a.right[i], b.right[i]) << rate << " " << piece << " " << i;
            }
        }
    }
}

} // namespace
