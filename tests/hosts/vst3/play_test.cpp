// Audio through the built module: the reference renders, automation at sample offsets, mono and
// stereo, a playing transport, in-place buffers, bypass, meters, the latency handshake and state round
// trips.

#include "tests/hosts/vst3/vst3_test_host.h"

#include "tests/dsp/reference_data.h"
#include "tests/formats/vst3/engine_reference.h"
#include "tests/hosts/reference_render.h"

#include "core/param_values.h"
#include "core/product_params.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace pelmot_host {
namespace {

using moxa::testing::Reference;
using moxa::testing::test_signal;

constexpr ParamID drive = 3, slam = 1, noise = 2;
constexpr ParamID bypass_id = 0x60000001, latency_id = 0x60000000;

double plain(ParamID id, double normalized) {
    return moxa::to_plain(normalized, moxa::params_by_id[id].kind);
}

Channels signal(int32 channels, std::int64_t at, int32 samples) {
    Channels out(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(samples)));
    for (int32 c = 0; c < channels; ++c)
        for (int32 i = 0; i < samples; ++i)
            out[c][i] = test_signal(c, at + i);
    return out;
}

void expect_equal(const Channels& out, const Reference& ref) {
    for (std::size_t c = 0; c < out.size(); ++c)
        for (std::size_t i = 0; i < out[c].size(); ++i)
            ASSERT_EQ(out[c][i], ref.out[c][i]) << "channel " << c << " sample " << i;
}

/// One block as a playing workstation makes it: with its transport, and no parameter changes.
Channels play_with_transport(Instance& plug, ProcessContext& context, Channels in) {
    Channels out(in.size(), std::vector<float>(in[0].size()));
    std::vector<float*> in_ptrs, out_ptrs;
    for (std::size_t c = 0; c < in.size(); ++c) {
        in_ptrs.push_back(in[c].data());
        out_ptrs.push_back(out[c].data());
    }
    AudioBusBuffers in_bus, out_bus;
    in_bus.numChannels = out_bus.numChannels = static_cast<int32>(in.size());
    in_bus.channelBuffers32 = in_ptrs.data();
    out_bus.channelBuffers32 = out_ptrs.data();
    ProcessData data;
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = static_cast<int32>(in[0].size());
    data.numInputs = data.numOutputs = 1;
    data.inputs = &in_bus;
    data.outputs = &out_bus;
    data.processContext = &context;
    EXPECT_EQ(plug.processor->process(data), kResultOk);
    return out;
}

class Reference_render : public ::testing::TestWithParam<std::string_view> {};

TEST_P(Reference_render, MatchesThroughTheModuleWithinTolerance) {
    const auto c = pelmot_test::load_case(GetParam());
    const int32 max_block = 512;
    Instance plug(c.input.sample_rate, max_block, static_cast<int32>(c.input.channels.size()));
    ASSERT_TRUE(plug.ok());

    // Each change is a point at its block's start: the engine then takes it just before its sample, as
    // the render did.
    const auto out = render_through(
        c, max_block, [&](std::uint32_t id, double normalized) { plug.point(id, 0, normalized); },
        [&](const Channels& in) { return plug.process(in); });
    expect_matches_reference(c, out);
}

INSTANTIATE_TEST_SUITE_P(Cases, Reference_render, ::testing::ValuesIn(pelmot_test::reference_case_names()),
                         case_test_name);

TEST(Play, AutomationTakesEffectAtItsSampleOffsets) {
    // A parameter's first point at offset k ramps to its value over the block's first k + 1 samples; at
    // offset 0 the value holds from the first sample.
    struct Point {
        ParamID id;
        int32 offset;
        ParamValue value;
    };
    const Point points[] = {{drive, 10, 0.9}, {slam, 5, 0.7}, {noise, 0, 0.6}};
    for (int32 channels : {2, 1}) {
        SCOPED_TRACE(channels);
        Instance plug(48000, 256, channels);
        ASSERT_TRUE(plug.ok());
        Reference ref(48000, channels);
        for (const Point& p : points) {
            plug.point(p.id, p.offset, p.value);
            if (p.offset == 0)
                ref.event(p.id, plain(p.id, p.value));
            else
                ref.ramp(p.id, plain(p.id, p.value), p.offset + 1);
        }
        ref.run(0, 0, 64);
        expect_equal(plug.process(signal(channels, 0, 64)), ref);
    }
}

TEST(Play, BothChannelsSoundWhileTheHostPlays) {
    // A workstation playing from one second in at 120 beats a minute; the reference plays without a
    // transport, on which this product's sound does not depend.
    for (int32 channels : {2, 1}) {
        SCOPED_TRACE(channels);
        Instance plug(48000, 256, channels);
        ASSERT_TRUE(plug.ok());
        ProcessContext context{};
        context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid |
                        ProcessContext::kTimeSigValid | ProcessContext::kProjectTimeMusicValid;
        context.sampleRate = 48000;
        context.tempo = 120;
        context.timeSigNumerator = context.timeSigDenominator = 4;
        Reference ref(48000, channels);
        for (std::int64_t block = 0; block < 4; ++block) {
            context.projectTimeSamples = 48000 + 256 * block;
            context.projectTimeMusic = 2.0 + 256.0 * double(block) * 120 / (60 * 48000);
            const auto out = play_with_transport(plug, context, signal(channels, 256 * block, 256));
            ref.new_block();
            ref.run(256 * block, 0, 256);
            expect_equal(out, ref);
        }
    }
}

TEST(Play, InPlaceBuffersSoundTheSame) {
    Instance apart(44100, 256);
    Instance same(44100, 256);
    ASSERT_TRUE(apart.ok() && same.ok());
    for (std::int64_t block = 0; block < 4; ++block) {
        apart.point(noise, 30, 0.6);
        same.point(noise, 30, 0.6);
        const auto out = apart.process(signal(2, 256 * block, 256));
        auto buffers = signal(2, 256 * block, 256);
        same.process_in_place(buffers);
        ASSERT_EQ(buffers, out) << "block " << block;
    }
}

TEST(Play, BypassFadesToTheInputDelayedByTheLatency) {
    Instance plug(48000, 128);
    ASSERT_TRUE(plug.ok());
    plug.point(drive, 0, 1.0);
    plug.point(bypass_id, 0, 1.0);
    Channels out;
    for (std::int64_t block = 0; block < 12; ++block)
        out = plug.process(signal(2, 128 * block, 128));
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 128; ++i)
            ASSERT_EQ(out[c][i], test_signal(c, 128 * 11 + i - plug.latency));
    EXPECT_EQ(plug.controller->getParamNormalized(0x40000001), 0.0); // the engine is not run
    EXPECT_EQ(plug.processor_state().back(), 0x3F);                  // 1.0f, little-endian: last byte 0x3F
}

TEST(Play, MetersReachTheControllerAndLatencyIsAnnouncedOnce) {
    Instance plug(48000, 256);
    ASSERT_TRUE(plug.ok());
    EXPECT_EQ(plug.latency, 68u);
    plug.process(signal(2, 0, 256));
    const double in_peak = plug.sent(0x40000000);
    EXPECT_GT(in_peak, 0.0);
    EXPECT_LT(in_peak, 0.001);
    EXPECT_EQ(plug.controller->getParamNormalized(0x40000000), in_peak);
    EXPECT_EQ(plug.sent(latency_id), 1.0 / 65536);
    ASSERT_EQ(plug.handler.restarts.size(), 1u);
    EXPECT_EQ(plug.handler.restarts[0], kLatencyChanged);

    plug.process(signal(2, 256, 256));
    EXPECT_EQ(plug.sent(latency_id), -1.0);
    EXPECT_TRUE(plug.handler.restarts.empty());

    // A new rate: the next block announces again and the host reads the new latency.
    plug.reset(44100, 256);
    plug.latency = 0;
    plug.process(signal(2, 0, 256));
    EXPECT_EQ(plug.sent(latency_id), 2.0 / 65536);
    EXPECT_EQ(plug.latency, 87u);
}

TEST(Play, AHostThatSetsUpAgainOnEachLatencyRestartHearsEachLatencyOnce) {
    // A round is a second of 512-sample blocks at 48 kHz. Setting up again at the same rate leaves the
    // latency as it was, so there is nothing more to announce.
    Instance plug(48000, 512);
    ASSERT_TRUE(plug.ok());
    plug.set_up_again_on_restart = true;
    auto latency_restarts_in_a_round = [&] {
        int restarts = 0;
        for (std::int64_t block = 0; block < 94; ++block) {
            plug.process(signal(2, 512 * block, 512));
            restarts += static_cast<int>(std::ranges::count_if(
                plug.handler.restarts, [](int32 flags) { return (flags & kLatencyChanged) != 0; }));
        }
        return restarts;
    };
    EXPECT_EQ(latency_restarts_in_a_round(), 1) << "the first round";
    EXPECT_EQ(latency_restarts_in_a_round(), 0) << "the second round";
    EXPECT_EQ(plug.latency, 68u);

    // Another rate changes the latency: it is announced once, and the host reads it.
    plug.reset(44100, 512);
    plug.latency = 0;
    EXPECT_EQ(latency_restarts_in_a_round(), 1) << "the first round at 44.1 kHz";
    EXPECT_EQ(plug.latency, 87u);
    EXPECT_EQ(latency_restarts_in_a_round(), 0) << "the second round at 44.1 kHz";
}

TEST(Play, StateRoundTripsThroughAnotherInstanceAndItsController) {
    // The first instance takes its values in a block of no samples, so that neither instance has played
    // anything when the second is restored from the first's chunk.
    Instance first(48000, 256);
    ASSERT_TRUE(first.ok());
    first.point(slam, 0, 0.25);
    first.point(drive, 0, 0.5);
    first.point(4, 0, 0.7);
    first.point(bypass_id, 0, 1.0);
    first.process(signal(2, 0, 0));
    const auto chunk = first.processor_state();
    ASSERT_EQ(chunk.size(), 40u);

    Instance second(48000, 256);
    ASSERT_TRUE(second.ok());
    MemoryStream stream(const_cast<char*>(chunk.data()), static_cast<TSize>(chunk.size()));
    ASSERT_EQ(second.component->setState(&stream), kResultOk);
    EXPECT_EQ(second.processor_state(), chunk);

    stream.seek(0, IBStream::kIBSeekSet, nullptr);
    second.handler.restarts.clear();
    ASSERT_EQ(second.controller->setComponentState(&stream), kResultOk);
    EXPECT_EQ(second.controller->getParamNormalized(0), 1.0);
    EXPECT_EQ(second.controller->getParamNormalized(slam), 0.25);
    EXPECT_EQ(second.controller->getParamNormalized(drive), 0.5);
    EXPECT_DOUBLE_EQ(second.controller->getParamNormalized(4), double(0.7f));
    EXPECT_EQ(second.controller->getParamNormalized(bypass_id), 1.0);
    ASSERT_FALSE(second.handler.restarts.empty());
    EXPECT_EQ(second.handler.restarts.back(), kParamValuesChanged);

    // The restored values and bypass reach the audio: both instances fade into the bypass, out of it
    // again after a while, and play alike throughout, unlike an instance at its defaults.
    Instance fresh(48000, 256);
    ASSERT_TRUE(fresh.ok());
    for (std::int64_t block = 0; block < 8; ++block) {
        SCOPED_TRACE(block);
        if (block == 4) {
            first.point(bypass_id, 0, 0.0);
            second.point(bypass_id, 0, 0.0);
        }
        const auto in = signal(2, 256 * block, 256);
        const auto a = first.process(in);
        ASSERT_EQ(second.process(in), a);
        const auto defaults = fresh.process(in);
        if (block == 7)
            EXPECT_NE(defaults, a);
    }
    EXPECT_EQ(first.processor_state(), second.processor_state());

    const auto controller_chunk = first.controller_state();
    EXPECT_EQ(controller_chunk.size(), 16u);
    MemoryStream again(const_cast<char*>(controller_chunk.data()),
                       static_cast<TSize>(controller_chunk.size()));
    EXPECT_EQ(second.controller->setState(&again), kResultOk);

    const auto kept = second.processor_state();
    std::vector<char> cut(chunk.begin(), chunk.begin() + 24);
    MemoryStream short_stream(cut.data(), static_cast<TSize>(cut.size()));
    EXPECT_EQ(second.component->setState(&short_stream), kResultFalse);
    EXPECT_EQ(second.processor_state(), kept);
}

} // namespace
} // namespace pelmot_host
