/*
 * Plays blocks through a processor as a host would and plays the expected events by hand into a
 * Reference, then compares the two outputs sample for sample. Points queued with `point` belong to
 * the next `run`, which empties the output queues before the call and the input queues after it,
 * so `sent` tells what the last block announced. Tests that alter the block's data or flags call
 * `process` directly, because `run` would set them up anew. The remaining tests cover state,
 * setup, latency announcements and allocation.
 */
#include "tests/formats/vst3/processor_harness.h"
#include "tests/support/allocation_watch.h"

#include "core/param_values.h"
#include "core/product_params.h"
#include "formats/vst3/vst3_ids.h"

#include "pluginterfaces/base/funknownimpl.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace moxa::testing {
namespace {

// These ids also serve as indexes into `params_by_id` and into the values that `state` returns.
constexpr ParamID slam = 1, noise = 2, drive = 3;
constexpr auto bypass_id = static_cast<ParamID>(Vst3_param::bypass);
constexpr auto latency_id = static_cast<ParamID>(Vst3_param::latency);

// Points carry normalized values while the reference takes plain ones, so each expected event is
// converted by the kind of its parameter.
double plain(ParamID id, double normalized) {
    return to_plain(normalized, params_by_id[id].kind);
}

// Compares exactly, without a tolerance: both sides run the same engine code, so one event applied
// a sample early or late may show as a difference. Pass 1 for a mono pair, since the reference
// fills no second channel then. A failed ASSERT leaves this helper, not the test that called it.
void expect_same_output(const Processor_harness& host, const Reference& ref, int channels = 2) {
    for (int c = 0; c < channels; ++c) {
        ASSERT_EQ(host.out[c].size(), ref.out[c].size());
        for (std::size_t i = 0; i < host.out[c].size(); ++i)
            ASSERT_EQ(host.out[c][i], ref.out[c][i]) << "channel " << c << " sample " << i;
    }
}

TEST(Processor, ABlockWithoutChangesRunsTheEngineOnce) {
    Processor_harness host;
    Reference ref;
    ASSERT_EQ(host.run(64), kResultOk);
    ref.run(0, 0, 64);
    expect_same_output(host, ref);
}

TEST(Processor, SplitsTheBlockWherePointsSegmentTheirParameter) {
    Processor_harness host;
    Reference ref;
    // Drive at 0, 1 and 10; Slam's first point at 5 gives a ramp of 6 from 0.
    host.point(drive, 0, 0.2);
    host.point(drive, 1, 0.5);
    host.point(drive, 10, 0.9);
    host.point(slam, 5, 0.7);
    ASSERT_EQ(host.run(64), kResultOk);

    // A point ends a segment that starts at the previous point of its parameter, or one sample
    // before the block if it is the first. A segment of one sample is a plain event, so the points
    // at 0 and 1 both act at offset 0. The point at 10 gives a ramp of 10 - 1 = 9 that starts at
    // 1, and the one at 5 a ramp of 5 - (-1) = 6 that starts at 0. The block is therefore cut
    // once, after its first sample.
    ref.event(drive, plain(drive, 0.2));
    ref.event(drive, plain(drive, 0.5));
    ref.ramp(slam, plain(slam, 0.7), 6);
    ref.run(0, 0, 1);
    ref.ramp(drive, plain(drive, 0.9), 9);
    ref.run(0, 1, 63);
    expect_same_output(host, ref);
}

TEST(Processor, EventsOfEqualOffsetKeepTheHostsOrder) {
    // Points at 0 and 1 put two events of one parameter at offset 0, where the later must win; the
    // even points after them make the list far longer than any sort's small-list path.
    Processor_harness host;
    const ParamID ids[] = {slam, noise, drive};
    auto value = [](int k) { return 0.01 * k; };
    // Each parameter gets 31 points, at 0, 1 and then 2, 4 and so on up to 58, which makes 93
    // events in all.
    for (ParamID id : ids) {
        host.point(id, 0, 0.9);
        host.point(id, 1, 0.1);
        for (int k = 1; k < 30; ++k)
            host.point(id, 2 * k, value(k));
    }
    ASSERT_EQ(host.run(128), kResultOk);

    Reference ref;
    for (ParamID id : ids) {
        ref.event(id, plain(id, 0.9));
        ref.event(id, plain(id, 0.1));
    }
    ref.run(0, 0, 1);
    for (ParamID id : ids)
        ref.event(id, plain(id, value(1))); // one sample after the point at 1
    ref.run(0, 1, 1);
    // The point at 2k starts its ramp at the point before it, 2k - 2, and lasts 2 samples. The
    // last one, k = 29, starts at 56, and its piece runs to the block's end: 128 - 56 = 72
    // samples.
    for (int k = 2; k < 30; ++k) {
        for (ParamID id : ids)
            ref.ramp(id, plain(id, value(k)), 2);
        ref.run(0, 2 * k - 2, k + 1 < 30 ? 2 : 128 - (2 * k - 2));
    }
    expect_same_output(host, ref);
}

TEST(Processor, NoEventIsLost) {
    // Drive at 0, then Slam at 700 and 800: the second Slam event sits at 700, past a 64-sample block.
    auto points = [](Processor_harness& h) {
        h.point(drive, 0, 1.0);
        h.point(slam, 700, 0.5);
        h.point(slam, 800, 0.25);
    };
    // In a block that plays nothing, all three events are applied at once. The second ramp then
    // replaces the first before a sample is heard.
    auto all_events = [](Reference& ref) {
        ref.event(drive, plain(drive, 1.0));
        ref.ramp(slam, plain(slam, 0.5), 701);
        ref.ramp(slam, plain(slam, 0.25), 100);
    };
    struct Case {
        const char* name;
        void (*first_block)(Processor_harness&);
    };
    const Case cases[] = {
        {"a block of zero samples", [](Processor_harness& h) { h.run(0); }},
        {"a block without buses",
         [](Processor_harness& h) {
             // Drops the buses but keeps the points. As this bypasses `run`, the input queue has
             // to be emptied by hand, or the next block would deliver the same points a second
             // time.
             h.data = {};
             h.data.numSamples = 64;
             h.data.inputParameterChanges = &h.inputs_changes;
             h.processor->process(h.data);
             h.inputs_changes.clearQueue();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Processor_harness host;
        points(host);
        c.first_block(host);
        host.run(64);
        Reference ref;
        all_events(ref);
        ref.run(0, 0, 64);
        expect_same_output(host, ref);
    }

    SCOPED_TRACE("an offset past the block's end");
    Processor_harness host;
    points(host);
    host.run(64);
    host.run(64, 64);
    Reference ref;
    // The first block takes the events at offset 0. The one at 700 lies past its 64 samples and is
    // applied when that block ends, so the second block starts with the ramp of 100 already set.
    ref.event(drive, plain(drive, 1.0));
    ref.ramp(slam, plain(slam, 0.5), 701);
    ref.run(0, 0, 64);
    ref.ramp(slam, plain(slam, 0.25), 100);
    // Empties the reference's output, because the harness keeps the output of its last block alone
    // and the sizes must agree.
    ref.new_block();
    ref.run(64, 0, 64);
    expect_same_output(host, ref);
}

TEST(Processor, TheHostsTransportReachesTheEngineAndChangesNoOutput) {
    // Playing from one second in, at 120 beats a minute; points at 0, 1 and 2 split the block after its
    // first sample, so that the second piece takes the transport from there.
    ProcessContext context{};
    context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid | ProcessContext::kTimeSigValid |
                    ProcessContext::kProjectTimeMusicValid;
    // The numbers agree with each other: 48000 samples at 48 kHz are one second, and at 120 beats
    // a minute that is 2 beats.
    context.sampleRate = 48000;
    context.projectTimeSamples = 48000;
    context.projectTimeMusic = 2.0;
    context.tempo = 120;
    context.timeSigNumerator = context.timeSigDenominator = 4;
    Processor_harness host;
    // `run` fills in the other fields of the block and leaves this pointer as it is.
    host.data.processContext = &context;
    host.point(drive, 0, 0.2);
    host.point(drive, 1, 0.5);
    host.point(drive, 2, 0.9);
    ASSERT_EQ(host.run(256), kResultOk);

    const Plug_dsp& engine = host.processor->engine();
    EXPECT_TRUE(engine.playing());
    // The position must move on by the whole block although it was played as 1 and 255 samples. If
    // the second piece started from the block's own position again, the result would be 48000 +
    // 255.
    EXPECT_EQ(engine.tracked_sample_position(), 48000 + 256);
    EXPECT_NEAR(engine.tracked_musical_position(), 2.0 + 256.0 * 120 / (60 * 48000), 1e-12);

    // The reference plays without a transport: this product's sound does not depend on it.
    Reference ref;
    ref.event(drive, plain(drive, 0.2));
    ref.event(drive, plain(drive, 0.5));
    ref.run(0, 0, 1);
    ref.event(drive, plain(drive, 0.9));
    ref.run(0, 1, 255);
    expect_same_output(host, ref);
}

TEST(Processor, HostValuesAreLimitedAndNotFiniteOnesSkipped) {
    Processor_harness host;
    host.point(drive, 0, 1.7);
    host.point(drive, 3, std::numeric_limits<double>::quiet_NaN());
    host.point(slam, 0, -0.5);
    // Infinity is skipped, not limited to 1: the state below still holds the 0 that came from
    // -0.5.
    host.point(slam, 4, std::numeric_limits<double>::infinity());
    host.run(64);
    Reference ref;
    ref.event(drive, plain(drive, 1.0));
    ref.event(slam, plain(slam, 0.0));
    ref.run(0, 0, 64);
    expect_same_output(host, ref);
    const auto state = host.state();
    EXPECT_EQ(state[drive], 1.0f);
    EXPECT_EQ(state[slam], 0.0f);
}

TEST(Processor, BypassFollowsTheLastPointOfItsQueueAndSkipsTheEngineOnceFaded) {
    // In mono as in stereo: a mono instance uses one of the two fades.
    for (const int channels : {2, 1}) {
        SCOPED_TRACE(channels);
        Processor_harness host(48000, 256, channels);
        host.point(bypass_id, 0, 1.0);
        host.point(bypass_id, 10, 0.0);
        host.run(64);
        // The bypass is the last value in the state, after the five parameters.
        EXPECT_EQ(host.state().back(), 0.0f);

        host.point(bypass_id, 0, 0.0);
        host.point(bypass_id, 10, 1.0);
        // The NaN is passed over, so the last usable point is the 1.0 at offset 10.
        host.point(bypass_id, 20, std::numeric_limits<double>::quiet_NaN());
        host.run(64);
        EXPECT_EQ(host.state().back(), 1.0f);

        // A queue without points changes nothing.
        int32 index = 0;
        // Adds a queue for the bypass but no point to it.
        host.inputs_changes.addParameterData(bypass_id, index);
        host.run(64);
        EXPECT_EQ(host.state().back(), 1.0f);

        // Once the fade is over the output is the input delayed by the latency, and the meters read 0: the
        // engine no longer runs.
        for (int block = 0; block < 20; ++block)
            host.run(64, std::int64_t{64} * (block + 1));
        const auto latency = host.processor->getLatencySamples();
        // The last block began at 64 * 20 = 1280. The latency of 68 samples is longer than a
        // block, so these samples come from earlier input, which is why the positions of the
        // blocks have to follow on from each other.
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(host.out[0][i], test_signal(0, 64 * 20 + i - std::int64_t(latency)));
        EXPECT_EQ(host.sent(meter_param(0)), -1); // 0 was already sent
    }
}

TEST(Processor, AChannelThatComesIntoUseTakesTheBypassOfTheChannelsInUse) {
    // Bypassed on one channel until the fade is over, then on two without a new setup: the right
    // channel is the input delayed by the latency as soon as its ring holds it.
    struct Case {
        const char* name;
        int arranged;
        void (*to_stereo)(Processor_harness&);
    };
    const Case cases[] = {
        {"mono arranged again as stereo", 1,
         [](Processor_harness& h) {
             SpeakerArrangement stereo = SpeakerArr::kStereo;
             ASSERT_EQ(h.processor->setBusArrangements(&stereo, 1, &stereo, 1), kResultOk);
         }},
        {"stereo buses that carried one channel", 2, [](Processor_harness&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Processor_harness host(48000, 256, c.arranged);
        // Limits the buses to one channel, whatever was arranged. In the second case the processor
        // is thus set up for stereo while the host sends mono.
        host.channels = 1;
        host.point(bypass_id, 0, 1.0);
        for (std::int64_t block = 0; block < 5; ++block)
            host.run(256, 256 * block);
        c.to_stereo(host);
        host.channels = 2;
        const std::int64_t at = std::int64_t{256} * 5;
        host.run(256, at);
        const auto latency = static_cast<std::int64_t>(host.processor->getLatencySamples());
        for (int ch = 0; ch < 2; ++ch) {
            int delayed = 0;
            // The right channel's ring receives its first sample in this block, so the first
            // `latency` outputs can't be its delayed input and are left out. With 68 samples of
            // latency 256 - 68 = 188 must match, on the left channel as well.
            for (std::int64_t i = latency; i < 256; ++i)
                delayed += host.out[ch][i] == test_signal(ch, at + i - latency);
            EXPECT_EQ(delayed, 256 - latency) << "channel " << ch;
        }
    }
}

TEST(Processor, MetersAreSentWhenTheyChange) {
    // Drive lifts the output peak away from the input's, so that each meter shows under its own id.
    Processor_harness host;
    host.point(drive, 0, 1.0);
    host.run(256);
    Reference ref;
    ref.event(drive, plain(drive, 1.0));
    ref.run(0, 0, 256);
    // Equal meters would hide a mix-up of the two ids.
    ASSERT_NE(ref.meters[0], ref.meters[1]);
    // The reference holds meters in plain units and the host gets them normalized, hence the
    // division by 1000.
    for (std::uint32_t meter = 0; meter < 2; ++meter)
        EXPECT_EQ(host.sent(meter_param(meter)), ref.meters[meter] / 1000.0) << "meter " << meter;
    host.run(0);
    // 0.0 is a value that was sent; `sent` returns -1 when the block sent none.
    EXPECT_EQ(host.sent(meter_param(0)), 0.0); // no samples: the peaks fall to 0
    host.run(0);
    EXPECT_EQ(host.sent(meter_param(0)), -1.0); // unchanged: not sent again
}

TEST(Processor, OutputIsNeverFlaggedSilent) {
    // The host marks every channel silent, the input's too, before the call: the hiss is never silent.
    for (int32 samples : {64, 0}) {
        SCOPED_TRACE(samples);
        Processor_harness host;
        host.run(samples);
        // 3 sets the bits of both channels. The flags are set after `run` and the block is
        // processed again directly, because `run` would build fresh buses without them.
        host.in_bus.silenceFlags = host.out_bus.silenceFlags = 3;
        ASSERT_EQ(host.processor->process(host.data), kResultOk);
        EXPECT_EQ(host.out_bus.silenceFlags, 0u);
    }
}

TEST(Processor, TheNewestRestoreWins) {
    Processor_harness host;
    // No block runs between the restores, so they pile up with nothing to consume them. Drive goes
    // from 1/40 up to 40/40 = 1, and just that last value may reach the engine.
    for (int restore = 1; restore <= 40; ++restore)
        ASSERT_EQ(host.restore({1, 0, 0, float(restore) / 40, 0}, 5), kResultOk);
    EXPECT_EQ(host.state()[drive], 1.0f);
    host.run(64);
    Reference ref;
    // A restore sends the engine all five parameters, not just the one that differs from its
    // default.
    ref.event(0, 1);
    ref.event(1, 0);
    ref.event(2, 0);
    ref.event(drive, plain(drive, 1.0));
    ref.event(4, 0);
    ref.run(0, 0, 64);
    expect_same_output(host, ref);
}

TEST(Processor, StateRestoresDefaultsForMissingValuesAndKeepsBypassWithoutOne) {
    Processor_harness host;
    EXPECT_EQ(host.state(), (std::vector<float>{1, 0, 0, 0, 0, 0}));
    // The count in the header covers the five parameters; the bypass follows as a sixth value that
    // is not counted.
    ASSERT_EQ(host.restore({0, 0.5f, 0.25f, 0.75f, 1, 1}, 5), kResultOk);
    EXPECT_EQ(host.state(), (std::vector<float>{0, 0.5f, 0.25f, 0.75f, 1, 1}));
    ASSERT_EQ(host.restore({}, 0), kResultOk);
    EXPECT_EQ(host.state(), (std::vector<float>{1, 0, 0, 0, 0, 1}));
    // The header promises five values and two follow. The restore is refused as a whole: neither
    // 0.5 shows up in the state afterwards.
    EXPECT_EQ(host.restore({0.5f, 0.5f}, 5), kResultFalse);
    EXPECT_EQ(host.state(), (std::vector<float>{1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(host.processor->setState(nullptr), kResultFalse);
    EXPECT_EQ(host.processor->getState(nullptr), kResultFalse);
}

TEST(Processor, ALongerBlockThanAnnouncedRunsInSlices) {
    // The setup announces blocks of at most 32 samples, and the host then sends 300. The reference
    // runs them in one piece, so the seams between slices must not be heard.
    Processor_harness host(48000, 32);
    host.point(drive, 150, 0.8);
    ASSERT_EQ(host.run(300), kResultOk);
    Reference ref;
    ref.ramp(drive, plain(drive, 0.8), 150);
    ref.run(0, 0, 300);
    expect_same_output(host, ref);
}

TEST(Processor, BadBuffersTouchNoInvalidMemory) {
    struct Case {
        const char* name;
        void (*spoil)(Processor_harness&);
    };
    const Case cases[] = {
        {"no input bus", [](Processor_harness& h) { h.data.numInputs = 0; }},
        {"no input array", [](Processor_harness& h) { h.data.inputs = nullptr; }},
        {"no output array", [](Processor_harness& h) { h.data.outputs = nullptr; }},
        {"null channel array", [](Processor_harness& h) { h.in_bus.channelBuffers32 = nullptr; }},
        {"a null input channel", [](Processor_harness& h) { h.in_ptrs[1] = nullptr; }},
        {"a null output channel", [](Processor_harness& h) { h.out_ptrs[1] = nullptr; }},
        {"fewer channels than arranged",
         [](Processor_harness& h) { h.in_bus.numChannels = h.out_bus.numChannels = 1; }},
        {"negative sample count", [](Processor_harness& h) { h.data.numSamples = -5; }},
        {"64-bit samples", [](Processor_harness& h) { h.data.symbolicSampleSize = kSample64; }},
        {"offsets at the top of the range",
         [](Processor_harness& h) {
             int32 index = 0;
             auto* queue = h.inputs_changes.addParameterData(2, index);
             // A first point's ramp is one sample longer than its offset, and for the largest
             // int32 that length no longer fits in an int32.
             queue->addPoint(std::numeric_limits<int32>::max(), 0.5, index);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Processor_harness host;
        // A good block first, so that `data` and the buses are filled in and each case spoils a
        // single thing.
        host.run(64);
        c.spoil(host);
        host.point(drive, 0, 1.0);
        EXPECT_EQ(host.processor->process(host.data), kResultOk);
        for (const auto& channel : host.out)
            for (float v : channel)
                ASSERT_TRUE(std::isfinite(v));
    }

    // Before setupProcessing the engine is not prepared: the output is silent.
    auto* fresh =
        static_cast<Vst3_processor*>(static_cast<IAudioProcessor*>(Vst3_processor::create_instance(nullptr)));
    fresh->initialize(nullptr);
    std::vector<float> buffer(64, 0.5f);
    // Both channels, and input and output too, share one buffer. It starts at 0.5, so the zeros
    // counted below must have been written by the processor.
    float* channels[] = {buffer.data(), buffer.data()};
    auto bus = make_bus(2, channels);
    ProcessData data{};
    data.numSamples = 64;
    data.numInputs = data.numOutputs = 1;
    data.inputs = data.outputs = &bus;
    EXPECT_EQ(fresh->process(data), kResultOk);
    EXPECT_EQ(std::ranges::count(buffer, 0.0f), 64);
    fresh->terminate();
    fresh->release();
}

TEST(Processor, InPlaceBuffersGiveTheSameOutput) {
    Processor_harness apart;
    apart.point(drive, 7, 0.6);
    apart.run(64);

    Processor_harness same;
    same.point(drive, 7, 0.6);
    same.run_in_place(64);
    // The in-place run leaves its output in `in`, where the input was.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(same.in[c][i], apart.out[c][i]);
}

TEST(Processor, RatesOutsideTheEnginesRangeAndOtherSampleSizesAreRefusedAndChangeNothing) {
    // Two instances played alike; one is asked for each refused setup while its bypass fades.
    Processor_harness asked, left;
    auto both = [&](auto&& step) {
        step(asked);
        step(left);
    };
    both([](Processor_harness& h) {
        h.point(drive, 0, 0.6);
        h.point(bypass_id, 32, 1.0);
        h.run(64);
    });
    const auto state = asked.state();
    // The two `nextafter` values are the closest doubles outside the range, one below the minimum
    // and one above the maximum. Together with the accepted ends at the bottom of the test they
    // fix both limits exactly.
    const double refused[] = {0.0,
                              -44100.0,
                              std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              std::nextafter(Plug_dsp::min_sample_rate, 0.0),
                              std::nextafter(Plug_dsp::max_sample_rate, 2 * Plug_dsp::max_sample_rate),
                              1e300};
    for (double rate : refused) {
        ProcessSetup setup{kRealtime, kSample32, 1024, rate};
        EXPECT_EQ(asked.processor->setupProcessing(setup), kResultFalse) << rate;
    }
    ProcessSetup doubles{kRealtime, kSample64, 1024, 44100}; // a rate the engine takes, in 64-bit samples
    EXPECT_EQ(asked.processor->setupProcessing(doubles), kResultFalse);
    EXPECT_EQ(asked.processor->getLatencySamples(), 68u);
    EXPECT_EQ(asked.state(), state);
    // Blocks of 512 start at 64, 576 and 1088, right after the first block of 64. A refused setup
    // that restarted the fade or cleared the engine would make the two outputs part here.
    for (std::int64_t block = 1; block < 4; ++block) {
        SCOPED_TRACE(block);
        both([&](Processor_harness& h) {
            h.point(slam, 10, 0.3 * double(block));
            h.run(512, 64 + 512 * (block - 1));
        });
        ASSERT_EQ(asked.out, left.out);
        // The latency went out with the first block, so a new announcement would mean that a
        // refused setup had touched it.
        EXPECT_EQ(asked.sent(latency_id), -1);
        EXPECT_EQ(asked.sent(meter_param(1)), left.sent(meter_param(1)));
    }

    // The ends of the range are the engine's.
    for (double rate : {Plug_dsp::min_sample_rate, Plug_dsp::max_sample_rate}) {
        ProcessSetup setup{kRealtime, kSample32, 256, rate};
        EXPECT_EQ(asked.processor->setupProcessing(setup), kResultOk) << rate;
    }
}

TEST(Processor, LatencyIsAnnouncedOnceForEachChange) {
    Processor_harness host; // 48 kHz
    EXPECT_EQ(host.processor->getLatencySamples(), 68u);
    host.run(16);
    // The value is a running count divided by 65536, not the latency itself, which the host reads
    // from `getLatencySamples`.
    EXPECT_EQ(host.sent(latency_id), 1.0 / 65536); // an instance's first latency always goes out
    host.run(16);
    EXPECT_EQ(host.sent(latency_id), -1);

    // Set up again as a host does in answer to the announcement: the latency is the same.
    auto set_up = [&](double rate) {
        ProcessSetup setup{kRealtime, kSample32, 256, rate};
        ASSERT_EQ(host.processor->setupProcessing(setup), kResultOk);
    };
    set_up(48000);
    host.run(16);
    EXPECT_EQ(host.sent(latency_id), -1);

    set_up(44100);
    host.run(16);
    EXPECT_EQ(host.sent(latency_id), 2.0 / 65536);
    EXPECT_EQ(host.processor->getLatencySamples(), 87u);

    // Away and back before a block: what the host last heard still holds.
    set_up(48000);
    set_up(44100);
    host.run(16);
    EXPECT_EQ(host.sent(latency_id), -1);
}

/// A host's output list without room: every queue asked for is refused.
class Full_changes : public U::ImplementsNonDestroyable<U::Directly<IParameterChanges>> {
public:
    int32 PLUGIN_API getParameterCount() override { return 0; }
    IParamValueQueue* PLUGIN_API getParameterData(int32) override { return nullptr; }
    IParamValueQueue* PLUGIN_API addParameterData(const ParamID&, int32&) override { return nullptr; }
};

TEST(Processor, ALatencyAnnouncementThatFindsNoQueueGoesOutWithTheFirstBlockThatHasOne) {
    // Lives on the stack, so its base is the kind that releasing a reference does not destroy.
    Full_changes full;
    for (IParameterChanges* missing :
         {static_cast<IParameterChanges*>(nullptr), static_cast<IParameterChanges*>(&full)}) {
        SCOPED_TRACE(missing ? "a full list" : "no list");
        Processor_harness host;
        host.outputs = missing;
        host.run(16);
        host.run(16);
        host.outputs = &host.output_changes;
        host.run(16);
        // Still the first count: the two blocks that found no queue kept the announcement pending
        // without using up a number.
        EXPECT_EQ(host.sent(latency_id), 1.0 / 65536);
        host.run(16);
        EXPECT_EQ(host.sent(latency_id), -1);
    }
}

TEST(Processor, LatencyAnnouncementsCountAndWrapWithinZeroToOne) {
    Processor_harness host;
    host.run(0);
    ASSERT_EQ(host.sent(latency_id), 1.0 / 65536);
    // Each setup changes the latency, so each announces it.
    const double rates[] = {44100, 48000};
    // Even announcements set 44.1 kHz and odd ones 48 kHz. The first was made at 48 kHz, so each
    // setup changes the latency, and the last, 65537, ends at 48 kHz with 68 samples.
    for (int announcement = 2; announcement <= 65537; ++announcement) {
        ProcessSetup setup{kRealtime, kSample32, 256, rates[announcement % 2]};
        host.processor->setupProcessing(setup);
        host.run(0);
        const double value = host.sent(latency_id);
        ASSERT_GT(value, 0.0);
        ASSERT_LE(value, 1.0);
        if (announcement == 2)
            EXPECT_EQ(value, 2.0 / 65536);
        if (announcement == 65536)
            EXPECT_EQ(value, 1.0);
        // After 65536/65536 = 1 the count starts again at 1, not at 0, so the value stays above 0
        // and still differs from the one before.
        if (announcement == 65537)
            EXPECT_EQ(value, 1.0 / 65536);
    }
    EXPECT_EQ(host.processor->getLatencySamples(), 68u);
}

TEST(Processor, BusArrangementsMustBeMonoOrStereoOnBothSides) {
    Processor_harness host;
    struct Case {
        SpeakerArrangement in, out;
        tresult result;
    };
    const Case cases[] = {
        {SpeakerArr::kMono, SpeakerArr::kStereo, kResultFalse},
        {SpeakerArr::kStereo, SpeakerArr::kStereo, kResultOk},
        {SpeakerArr::kMono, SpeakerArr::kMono, kResultOk},
        {SpeakerArr::k30Cine, SpeakerArr::k30Cine, kResultFalse},
        {SpeakerArr::kStereoSurround, SpeakerArr::kStereo, kResultOk}, // two speakers, whichever
    };
    // Copies each case, because the call takes pointers to arrangements that are not const.
    for (auto c : cases)
        EXPECT_EQ(host.processor->setBusArrangements(&c.in, 1, &c.out, 1), c.result);
    SpeakerArrangement two[] = {SpeakerArr::kStereo, SpeakerArr::kStereo};
    // The array has room for both entries, so it is the count of two input buses that is refused.
    EXPECT_EQ(host.processor->setBusArrangements(two, 2, two, 1), kResultFalse);
    EXPECT_EQ(host.processor->setBusArrangements(nullptr, 1, two, 1), kResultFalse);
}

TEST(Processor, AllocatesNothingAtOrBelowTheReservedEventCount) {
    if (!Allocation_watch::available())
        GTEST_SKIP() << "allocations are not watched in this build";
    Processor_harness host;
    // 213 points in all: the three continuous parameters and Enabled share them.
    auto fill = [&](int points) {
        // Goes round ids 0 to 3 and moves on one sample after every four points, so each parameter
        // has a point on consecutive offsets: points 0 to 3 lie at 0, points 4 to 7 at 1.
        for (int p = 0; p < points; ++p)
            host.point(static_cast<ParamID>(p % 4), p / 4, (p % 7) / 7.0);
    };
    fill(Vst3_processor::reserved_events);
    host.run(128); // warms the host's own queues
    ::testing::internal::CaptureStdout();
    for (int block = 1; block < 4; ++block) {
        fill(Vst3_processor::reserved_events);
        ASSERT_EQ(host.processor->event_capacity(), Vst3_processor::reserved_events);
        host.output_changes.clearQueue();
        // Starts after the points are queued and the output list is cleared, so that the count
        // covers the processor's call and not the harness's own work.
        Allocation_watch watch;
        host.processor->process(host.data);
        EXPECT_EQ(watch.count(), 0u) << "block " << block;
        host.inputs_changes.clearQueue();
    }
    // Nothing was printed, so the event list never reported itself full. Reading the text also
    // ends this capture, which must happen before the next one starts.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

    ::testing::internal::CaptureStdout();
    // One point more than the reserve holds: the event list reports once that it is full and
    // grows, and the block still runs.
    fill(Vst3_processor::reserved_events + 1);
    host.run(128);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Events vector full!\n");
    EXPECT_GT(host.processor->event_capacity(), Vst3_processor::reserved_events);
}

} // namespace
} // namespace moxa::testing
