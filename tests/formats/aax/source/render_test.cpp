// The render: values in, engine and cross-fade over the host's buffers, meters out.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "formats/aax/source/aax_render.h"

namespace moxa::testing {
namespace {

// Drives Aax_render as a host would: parameter values and sine input go in through one render
// call, and the tests then look at smoother targets, the cross-fade, the output samples and the
// meters. Buffers supplies the audio pointers, Value_pair owns one host value, and Fake_transport
// stands in for the host's clock. The renderer has to be prepared with a usable sample rate first.
// Bypass requests, editor actions and restored state are handed over between blocks and take
// effect in the next render call. The last test does the same with a second thread acting as the
// editor.
class Fake_transport : public AAX_ITransport, public AAX_IMIDINode {
public:
    // One object plays both the MIDI node and the transport, so a context needs a single pointer
    // to it.
    AAX_ITransport* GetTransport() override { return this; }
    AAX_Result GetCurrentTempo(double* bpm) const override { return give(bpm, tempo); }
    AAX_Result GetCurrentMeter(std::int32_t* n, std::int32_t* d) const override {
        *n = 3;
        *d = 4;
        return AAX_SUCCESS;
    }
    AAX_Result IsTransportPlaying(bool* p) const override { return give(p, playing); }
    AAX_Result GetCurrentTickPosition(std::int64_t* t) const override { return give(t, ticks); }
    AAX_Result GetCurrentLoopPosition(bool* a, std::int64_t* s, std::int64_t* e) const override {
        *a = false;
        *s = 0;
        *e = 0;
        return AAX_SUCCESS;
    }
    AAX_Result GetCurrentNativeSampleLocation(std::int64_t* s) const override {
        // T is deduced from both arguments, so a plain 0, which is an int, would not compile here.
        return give(s, std::int64_t{0});
    }
    AAX_Result GetCurrentTicksPerBeat(std::int64_t* t) const override { return give(t, ticks_per_beat); }

    double tempo = 120;
    bool playing = true;
    // With the ticks per beat below, this places the transport exactly one beat in.
    std::int64_t ticks = 960000;
    std::int64_t ticks_per_beat = 960000;

private:
    // Writes through the pointer without a check, so callers must pass a real address.
    template <class T>
    static AAX_Result give(T* out, T v) {
        *out = v;
        return AAX_SUCCESS;
    }
};

/// Host buffers and a context for one render call.
struct Buffers {
    // Storage is made for two channels whatever the channel count; a test that wants a true mono
    // host clears the second pointers itself.
    Buffers(std::int32_t channel_count, std::int32_t length, bool in_place = false)
        : channels(channel_count), samples(length),
          in(2, std::vector<float>(static_cast<std::size_t>(length))),
          out(2, std::vector<float>(static_cast<std::size_t>(length))) {
        // The second channel runs at twice the frequency of the first, so swapped or doubled
        // channels give different samples.
        for (std::size_t c = 0; c < 2; ++c)
            for (std::size_t i = 0; i < in[c].size(); ++i)
                in[c][i] = 0.5f * std::sin(0.01f * static_cast<float>(i) * static_cast<float>(c + 1));
        for (std::size_t c = 0; c < 2; ++c) {
            in_ptrs[c] = in[c].data();
            // In place, the output pointer is the input's own storage, so rendering overwrites the
            // input.
            out_ptrs[c] = in_place ? in[c].data() : out[c].data();
        }
        // The context points into this object's own members. A copied or moved Buffers would still
        // point at the old one, so pass it by reference.
        info.mAudioInputs = in_ptrs.data();
        info.mAudioOutputs = out_ptrs.data();
        info.mNumSamples = &samples;
    }
    const float* output(std::size_t c) const { return out_ptrs[c]; }
    std::int32_t channels;
    std::int32_t samples;
    std::vector<std::vector<float>> in, out;
    std::array<float*, 2> in_ptrs{}, out_ptrs{};
    AAX_SInstrumentRenderInfo info{};
};

// Owns the value while the pair merely points at it. The object, and the identifier text, must
// therefore outlive the render call that receives the pair.
struct Value_pair {
    Value_pair(const char* id, AAX_IParameterValue* v) : value(v), pair{id, v} {}
    std::unique_ptr<AAX_IParameterValue> value;
    TParamValPair pair;
};

struct Render : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(render.prepare(48000)); }
    void run(Buffers& b, std::vector<const TParamValPair*> pairs = {}) {
        render.render(&b.info, b.channels, pairs.data(), static_cast<std::int32_t>(pairs.size()));
    }
    // Empties the meter ring and returns what was in it, oldest first, so a call whose result is
    // ignored serves to discard earlier meters.
    std::vector<Set_meter> meters() {
        std::vector<Set_meter> all;
        Set_meter m;
        while (render.pop_meter(m))
            all.push_back(m);
        return all;
    }
    Aax_render render;
};

TEST_F(Render, HostValuesReachTheEngineByIdentifierAndType) {
    Value_pair slam("0x00000001", new AAX_CParameterValue<double>("0x00000001", 37.5));
    Value_pair grade("0x00000004", new AAX_CParameterValue<std::int32_t>("0x00000004", 3));
    Value_pair drive_float("0x00000003", new AAX_CParameterValue<float>("0x00000003", 5.0f));
    // Identifiers of no product parameter, between the others: misread, each would move Enabled (0) or
    // Noise (2) off its default, and a render that stopped at one would miss the values after it.
    std::vector<std::unique_ptr<Value_pair>> skipped;
    // Several of these turn into 2 if read carelessly: 0x100000002 when cut to 32 bits,
    // 0x00000002z when the trailing letter is ignored.
    for (const char* id : {"0x00000007", "0x00000005", "0x100000002", "0x00000002z", "0xzz", "0x",
                           "zz00000002", "1x00000002", "0X00000000"})
        skipped.push_back(std::make_unique<Value_pair>(id, new AAX_CParameterValue<double>(id, 0.5)));
    std::vector<const TParamValPair*> pairs{&slam.pair};
    for (const auto& p : skipped)
        pairs.push_back(&p->pair);
    // Placed after the strays, so its arrival shows that they were skipped and did not end the
    // loop.
    pairs.push_back(&grade.pair);
    pairs.push_back(&drive_float.pair);
    Buffers b(2, 64);
    run(b, pairs);
    // Indexed by parameter number and in plain units, not normalized: Slam is 37.5 and Grade is
    // index 3. Drive stays at its default of 0 because its value came as a float.
    const std::array<float, 5> targets{1.0f, 37.5f, 0.0f, 0.0f, 3.0f}; // a float reads as none of the three
    for (std::uint32_t id = 0; id < targets.size(); ++id)
        EXPECT_EQ(render.engine().smoother(id).target, targets[id]) << "parameter " << id;
}

TEST(RenderBypass, MasterBypassFadesToTheDelayedInputAndBackInMonoAsInStereo) {
    for (const std::int32_t channels : {2, 1}) {
        SCOPED_TRACE(channels);
        Aax_render render;
        ASSERT_TRUE(render.prepare(48000));
        // A mono host gives one channel.
        auto run = [&](Buffers& b, std::vector<const TParamValPair*> pairs = {}) {
            // Null pointers make any access to the missing channel fail at once.
            for (std::size_t c = static_cast<std::size_t>(channels); c < 2; ++c)
                b.in_ptrs[c] = b.out_ptrs[c] = nullptr;
            render.render(&b.info, b.channels, pairs.data(), static_cast<std::int32_t>(pairs.size()));
        };
        Value_pair on(MasterBypassID, new AAX_CParameterValue<bool>(MasterBypassID, true));
        Value_pair off(MasterBypassID, new AAX_CParameterValue<bool>(MasterBypassID, false));
        Buffers b(channels, 2048);
        // At 48000 Hz, 2048 samples are about 43 ms, enough for the fade to finish within this one
        // block.
        run(b, {&on.pair});
        EXPECT_TRUE(render.requested_bypass());
        EXPECT_TRUE(render.cross_fade().fully_bypassed());
        // Fully bypassed and settled: the engine stands still and the output is the input, delayed.
        const std::uint64_t counter = render.engine().sample_counter();
        Buffers next(channels, 512);
        run(next);
        EXPECT_EQ(render.engine().sample_counter(), counter);
        // The first samples of this block still come from the previous one through the delay, so
        // the comparison starts at the latency.
        const auto latency = static_cast<std::size_t>(render.latency());
        for (std::size_t c = 0; c < static_cast<std::size_t>(channels); ++c)
            for (std::size_t i = latency; i < 512; ++i)
                ASSERT_EQ(next.output(c)[i], next.in[c][i - latency]) << c << " " << i;
        run(next, {&off.pair});
        EXPECT_FALSE(render.requested_bypass());
        // The cross-fade leaves the bypassed state in the same block that brings the value.
        EXPECT_FALSE(render.cross_fade().bypassed());
    }
}

TEST_F(Render, InPlaceBuffersSoundLikeSeparateOnes) {
    // Mid-fade the cross-fade reads the input after the engine has written the outputs.
    Aax_render separate_render;
    ASSERT_TRUE(separate_render.prepare(48000));
    Buffers separate(2, 1000), in_place(2, 1000, true);
    // Both renderers must start the same fade. If the dry signal were taken from the host's buffer
    // after the engine had written there, the in-place output would mix the engine's signal with
    // itself and differ.
    render.request_bypass(true);
    separate_render.request_bypass(true);
    render.render(&in_place.info, 2, nullptr, 0);
    separate_render.render(&separate.info, 2, nullptr, 0);
    for (std::size_t c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < 1000; ++i)
            ASSERT_EQ(in_place.output(c)[i], separate.output(c)[i]) << c << " " << i;
}

TEST_F(Render, MetersAreSentOnlyWhenTheyChange) {
    Buffers loud(2, 256);
    run(loud);
    const auto first = meters();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_GT(first[0].value, 0.0);
    EXPECT_EQ(first[0].index, 0u);
    EXPECT_EQ(first[1].index, 1u);
    EXPECT_EQ(render.last_sent_meters()[0], first[0].value);

    // Fully bypassed, the engine does not run and raises no peak: the meters fall to 0 once.
    render.request_bypass(true);
    Buffers fade(2, 2048);
    run(fade);
    // Throws away the meters of the fading block, where the engine still ran, so that the next
    // ones belong to a fully bypassed block.
    meters();
    run(loud);
    const auto fallen = meters();
    ASSERT_EQ(fallen.size(), 2u);
    EXPECT_EQ(fallen[0].value, 0.0);
    EXPECT_EQ(fallen[1].value, 0.0);
    // A second silent block repeats the value 0, and an unchanged meter is not sent.
    run(loud);
    EXPECT_TRUE(meters().empty());
}

TEST_F(Render, TheRecordingFlagComesFromTheTransportNotification) {
    unsigned char state[12] = {};
    // The recording flag is the byte at offset 9, so a payload needs at least 10 bytes to hold it.
    state[9] = 1;
    render.notification(AAX_eNotificationEvent_TransportStateChanged, nullptr, 12);
    EXPECT_FALSE(render.transport_recording());
    render.notification(AAX_eNotificationEvent_TransportStateChanged, state, 9); // too short to hold it
    EXPECT_FALSE(render.transport_recording());
    // The same bytes under another event must not be taken for a transport state.
    render.notification(AAX_eNotificationEvent_SignalLatencyChanged, state, 12);
    EXPECT_FALSE(render.transport_recording());
    render.notification(AAX_eNotificationEvent_TransportStateChanged, state, 12);
    EXPECT_TRUE(render.transport_recording());
}

TEST_F(Render, ZeroTicksPerBeatGivesPositionZero) {
    Fake_transport transport;
    // Dividing the tick position by this would give infinity.
    transport.ticks_per_beat = 0;
    Buffers b(2, 128);
    b.info.mTransportNode = &transport;
    run(b);
    EXPECT_TRUE(std::isfinite(render.engine().tracked_musical_position()));
    // The position still runs on through the block: at 120 beats a minute, 128 samples are 128 /
    // 48000 * 2, about 0.0053 beats, which is below the limit.
    EXPECT_LT(render.engine().tracked_musical_position(), 0.01);
}

TEST_F(Render, MonoUsesOneChannel) {
    Buffers b(1, 300);
    b.out_ptrs[1] = nullptr; // a mono host gives one channel
    b.in_ptrs[1] = nullptr;
    run(b);
    // Counts sample frames, not samples per channel.
    EXPECT_EQ(render.engine().sample_counter(), 300u);
}

TEST(RenderPrepare, WithoutAUsableRateNothingIsRendered) {
    for (float rate : {0.0f, -48000.0f, std::nanf("")}) {
        Aax_render render;
        EXPECT_FALSE(render.prepare(rate));
        Buffers b(2, 64);
        // Filled with 7 so that the zero below proves that silence was written and the buffer was
        // not just left alone.
        for (auto& ch : b.out)
            std::fill(ch.begin(), ch.end(), 7.0f);
        render.render(&b.info, 2, nullptr, 0);
        EXPECT_EQ(render.engine().sample_counter(), 0u);
        EXPECT_EQ(b.out[0][10], 0.0f);
    }
}

TEST_F(Render, EditorValuesArriveInOrderEvenWhenTheRingIsFull) {
    // 41 values go in with no render call to drain them. Whatever happens to those in between, the
    // last one, 1.0, has to win, which is 100 in plain units.
    for (int i = 0; i <= 40; ++i)
        render.push_ui_action(Set_param{1, i / 40.0});
    Buffers b(2, 16);
    run(b);
    EXPECT_EQ(render.engine().smoother(1).target, 100.0f);
    // Once drained, the ring carries values again, and the newest still wins.
    for (int i = 0; i <= 10; ++i)
        render.push_ui_action(Set_param{2, i / 10.0});
    // An action without a value comes after the newest value and must not displace it.
    render.push_ui_action(Action_start{2});
    run(b);
    EXPECT_EQ(render.engine().smoother(2).target, 100.0f);
}

TEST_F(Render, ARestoredBypassIsTakenBeforeTheNextBlock) {
    render.request_bypass(true);
    EXPECT_TRUE(render.requested_bypass());
    // A request is visible at once as requested, but the cross-fade does not follow until a block
    // is rendered.
    EXPECT_FALSE(render.cross_fade().bypassed());
    Buffers b(2, 16);
    run(b);
    EXPECT_TRUE(render.cross_fade().bypassed());
}

} // namespace
} // namespace moxa::testing

namespace moxa::testing {
namespace {

TEST(RenderThreads, EditorAndRenderMeetOnlyThroughTheRingsAndWords) {
    Aax_render render;
    ASSERT_TRUE(render.prepare(48000));
    std::atomic<bool> done{false};
    // Plays the editor: it pushes values, drains the meters and reads the shared words while the
    // main thread renders.
    std::thread ui([&] {
        Set_meter m;
        int i = 0;
        while (!done.load()) {
            render.push_ui_action(Set_param{2, (i++ % 100) / 100.0});
            while (render.pop_meter(m)) {
            }
            (void)render.last_sent_meters();
            (void)render.requested_bypass();
        }
        // Pushed after the loop has ended, so it is the newest value and the one the final check
        // expects.
        render.push_ui_action(Set_param{2, 1.0});
    });
    Buffers b(2, 64);
    for (int block = 0; block < 2000; ++block) {
        // Turns the bypass on at blocks 0 and 1000 and off at 500 and 1500, so fades run while the
        // editor is busy.
        if (block % 500 == 0)
            render.request_bypass(block % 1000 == 0);
        render.render(&b.info, 2, nullptr, 0);
    }
    done.store(true);
    // Joining first guarantees that the editor's last push is in place before the final block,
    // which then has to pick it up.
    ui.join();
    render.render(&b.info, 2, nullptr, 0);
    EXPECT_EQ(render.engine().smoother(2).target, 100.0f);
}

} // namespace
} // namespace moxa::testing
