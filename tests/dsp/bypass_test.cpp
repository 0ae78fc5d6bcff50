// The host bypass cross-fade on float buffers.

#include "dsp/bypass_xfade.h"
#include "tests/dsp/engine_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using hrvn::Bypass_xfade;
using hrvn::Channel_span;

// ins and outs point into the struct's own vectors, and the spans point at those arrays. A copy
// would still refer to the original's samples, and a Buffers has to outlive the spans taken from
// it.
struct Buffers {
    std::vector<float> in_l, in_r, out_l, out_r;
    float* ins[2];
    float* outs[2];
    explicit Buffers(std::size_t n) : in_l(n), in_r(n), out_l(n), out_r(n) {
        ins[0] = in_l.data();
        ins[1] = in_r.data();
        outs[0] = out_l.data();
        outs[1] = out_r.data();
    }
    Channel_span in(int channels = 2) { return {ins, channels}; }
    Channel_span out(int channels = 2) { return {outs, channels}; }
};

Bypass_xfade prepared(float rate, std::uint32_t latency) {
    Bypass_xfade x;
    x.prepare(rate);
    x.set_latency(latency);
    return x;
}

TEST(Bypass, FullyBypassedOutputIsTheInputOfLatencySamplesAgo) {
    for (std::uint32_t latency : {0u, 64u, 87u}) {
        Bypass_xfade x = prepared(48000.0f, latency);
        x.set_bypass(true);
        const std::size_t n = 3000;
        Buffers b(n);
        for (std::size_t i = 0; i < n; ++i) {
            // Each sample holds its own index, so an output value tells how old it is; the
            // opposite sign on the right would reveal swapped channels.
            b.in_l[i] = float(i);
            b.in_r[i] = -float(i);
            // NaN times a gain of zero is still NaN. The exact matches after the fade therefore
            // show that the processed output is no longer mixed in at all.
            b.out_l[i] = b.out_r[i] = std::numeric_limits<float>::quiet_NaN(); // stale processed output
        }
        x.process(b.in(), b.out(), std::int64_t(n));
        EXPECT_TRUE(x.fully_bypassed());
        // 960 samples are the 20 ms fade at 48 kHz; before that the NaN still comes through.
        for (std::size_t i = 960; i < n; ++i) {
            ASSERT_EQ(b.out_l[i], i >= latency ? float(i - latency) : 0.0f) << latency << " " << i;
            ASSERT_EQ(b.out_r[i], i >= latency ? -float(i - latency) : 0.0f);
        }
    }
}

TEST(Bypass, FadesLastTwentyMillisecondsInWholeSamples) {
    const std::pair<float, int> cases[] = {{48000.0f, 960}, {44100.0f, 882}, {96000.0f, 1920}};
    for (const auto& [rate, length] : cases) {
        Bypass_xfade x = prepared(rate, 10);
        x.set_bypass(true);
        // Blocks of one sample make the number of calls equal to the fade length, for example 0.02
        // * 44100 = 882.
        Buffers b(1);
        b.out_l[0] = b.out_r[0] = 1.0f;
        int steps = 0;
        while (!x.fully_bypassed() && steps < 5000) {
            x.process(b.in(), b.out(), 1);
            ++steps;
        }
        EXPECT_EQ(steps, length) << rate;
        // The fade counts as over when its steps are used up, though rounding may leave the gain a
        // hair off zero until the next sample.
        EXPECT_NEAR(x.gain(0), 0.0f, 1e-4f);
        x.process(b.in(), b.out(), 1);
        EXPECT_EQ(x.gain(0), 0.0f); // the next sample lands on the target exactly
    }
}

TEST(Bypass, ReversesFromTheCurrentGainInMidFade) {
    Bypass_xfade x = prepared(48000.0f, 0);
    Buffers b(480);
    x.set_bypass(true);
    x.process(b.in(), b.out(), 480);
    const float mid = x.gain(0);
    EXPECT_NEAR(mid, 0.5f, 1e-3f);
    x.set_bypass(false);
    Buffers one(1);
    x.process(one.in(), one.out(), 1);
    // Turning back starts a new 960-sample ramp over the remaining distance, so from 0.5 each step
    // is about 0.00052, half that of a full fade. Its length is fixed, not its slope.
    EXPECT_NEAR(x.gain(0), mid + (1.0f - mid) / 960.0f, 1e-6f);
    int steps = 1;
    while (x.gain(0) < 1.0f && steps < 5000) {
        x.process(one.in(), one.out(), 1);
        ++steps;
    }
    EXPECT_EQ(steps, 960); // a full-length ramp from there
}

TEST(Bypass, IdleLeavesTheOutputAloneAndMonoUsesTheFirstChannelOnly) {
    Bypass_xfade x = prepared(48000.0f, 8);
    Buffers b(100);
    for (std::size_t i = 0; i < 100; ++i) {
        b.in_l[i] = 1.0f;
        b.out_l[i] = 0.25f;
        b.out_r[i] = 0.5f;
    }
    // With the bypass off and no fade running, the differing input must leave no trace in the
    // output.
    x.process(b.in(), b.out(), 100);
    for (std::size_t i = 0; i < 100; ++i)
        ASSERT_EQ(b.out_l[i], 0.25f);
    x.set_bypass(true);
    x.process(b.in(1), b.out(1), 100);
    EXPECT_LT(x.gain(0), 1.0f);
    EXPECT_EQ(x.gain(1), 1.0f); // the second ramp is not ticked by a mono block
    for (std::size_t i = 0; i < 100; ++i)
        ASSERT_EQ(b.out_r[i], 0.5f);
}

TEST(Bypass, MonoInstanceSkipsTheEngineOnceTheFadeIsOver) {
    // The engine and the cross-fade as the adapters run them: the engine only while not fully bypassed.
    auto dsp = pelmot_test::prepared(48000.0f);
    const auto latency = std::uint32_t(dsp->latency_samples());
    Bypass_xfade x = prepared(48000.0f, latency);
    constexpr std::size_t block = 256, blocks = 8;
    std::vector<float> in(block * blocks), out(block * blocks);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = float(i % 1000) * 1e-3f;
    float meters[2] = {};
    auto run = [&](std::size_t b) {
        float* ins[1] = {in.data() + b * block};
        float* outs[1] = {out.data() + b * block};
        // Asked before the cross-fade moves on, so the engine still runs the whole block in which
        // the fade ends: sample 960 lies in the block from 768 to 1023.
        if (!x.fully_bypassed()) {
            hrvn::Process_block pb;
            pb.inputs = {ins, 1};
            pb.outputs = {outs, 1};
            pb.sample_count = std::int64_t(block);
            pb.meters = {meters, 2};
            dsp->process(pb);
        }
        // Runs in every block, even while the engine rests, because it supplies the delayed input
        // as output.
        x.process({ins, 1}, {outs, 1}, std::int64_t(block));
    };
    x.set_bypass(true);
    for (std::size_t b = 0; b < blocks; ++b)
        run(b);
    EXPECT_TRUE(x.fully_bypassed());
    // The 960-sample fade ends within the fourth block; from the fifth on the engine stands still.
    EXPECT_EQ(dsp->sample_counter(), 4 * block);
    for (std::size_t i = 4 * block; i < in.size(); ++i)
        ASSERT_EQ(out[i], in[i - latency]) << i;
    x.set_bypass(false);
    // Switching the bypass off ends the fully bypassed state at once, so the engine already plays
    // in the first block of the fade back and its counter reaches five blocks.
    run(0);
    EXPECT_FALSE(x.fully_bypassed());
    EXPECT_EQ(dsp->sample_counter(), 5 * block);
}

TEST(Bypass, DoesNothingWithANullChannel) {
    Bypass_xfade x = prepared(48000.0f, 4);
    x.set_bypass(true);
    Buffers b(10);
    b.out_l.assign(10, 7.0f);
    // One missing channel stops the whole block: the left output keeps its 7.0 although its own
    // pointers are valid.
    b.outs[1] = nullptr;
    x.process(b.in(), b.out(), 10);
    for (float v : b.out_l)
        EXPECT_EQ(v, 7.0f);
    EXPECT_FALSE(x.fully_bypassed());
}

TEST(Bypass, PrepareEndsAFadeAndKeepsTheState) {
    Bypass_xfade x = prepared(48000.0f, 4);
    x.set_bypass(true);
    // No sample was processed since set_bypass, so the fade still lay ahead. prepare jumps to its
    // target, gain 0, and keeps the bypass on.
    x.prepare(96000.0f);
    EXPECT_TRUE(x.fully_bypassed());
    EXPECT_EQ(x.gain(0), 0.0f);
}

} // namespace
