// Audio through the built module: the reference renders, mono and stereo, batches, in-place buffers,
// bypass and the timer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/param_values.h"
#include "core/product_params.h"
#include "tests/dsp/reference_case.h"
#include "tests/dsp/reference_data.h"
#include "tests/hosts/aax/aax_test_host.h"

namespace aax_host {
namespace {

/// The host identifier of a product parameter.
std::string host_id(std::uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", id);
    return text;
}

Channels signal(int channels, std::int64_t at, int samples) {
    Channels out(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(samples)));
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            out[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] =
                0.5f * static_cast<float>(std::sin(0.013 * double(at + i) * (c + 1)) +
                                          0.3 * std::sin(0.31 * double(at + i)));
    return out;
}

class Reference_render : public ::testing::TestWithParam<std::string_view> {};

TEST_P(Reference_render, MatchesThroughTheModule) {
    const auto c = pelmot_test::load_case(GetParam());
    Module module;
    ASSERT_TRUE(module.ok());
    Instance plug(module, c.input.channels.size() == 1 ? 1 : 0, c.input.sample_rate);
    ASSERT_TRUE(plug.ok());

    // A block ends where the case changes a parameter: the render applies its values before the block.
    pelmot_test::Wav out;
    out.sample_rate = c.input.sample_rate;
    out.channels.resize(c.input.channels.size());
    std::size_t next = 0;
    const auto frames = static_cast<std::int64_t>(c.input.frames());
    const std::int64_t max_block = 512;
    for (std::int64_t at = 0; at < frames;) {
        while (next < c.events.size() && c.events[next].sample == at) {
            const auto& e = c.events[next++];
            plug.set(host_id(e.index).c_str(),
                     moxa::to_normalized(e.value, moxa::params_by_id[e.index].kind));
        }
        std::int64_t end = std::min(frames, at + max_block);
        if (next < c.events.size())
            end = std::min(end, c.events[next].sample);
        Channels in(c.input.channels.size());
        for (std::size_t ch = 0; ch < in.size(); ++ch)
            in[ch].assign(c.input.channels[ch].begin() + at, c.input.channels[ch].begin() + end);
        const Channels block = plug.process(in);
        for (std::size_t ch = 0; ch < in.size(); ++ch)
            out.channels[ch].insert(out.channels[ch].end(), block[ch].begin(), block[ch].end());
        at = end;
        if ((at / max_block) % 8 == 0)
            plug.timer();
    }
    const auto r = pelmot_test::compare(out, c.expected);
    std::printf("%-18s residual %7.1f dB, peak %.2e\n", std::string(GetParam()).c_str(), r.relative_db,
                r.peak);
    EXPECT_TRUE(r.finite);
    EXPECT_LE(r.relative_db, -110.0);
    EXPECT_LE(r.peak, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Cases, Reference_render, ::testing::ValuesIn(pelmot_test::reference_case_names()),
                         [](const auto& info) {
                             std::string n(info.param);
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

TEST(Play, ABatchRendersEachInstanceAsAlone) {
    Module module;
    Instance a(module, 0, 48000), b(module, 0, 48000), alone_a(module, 0, 48000), alone_b(module, 0, 48000);
    for (Instance* p : {&a, &alone_a})
        p->set("0x00000003", 0.8);
    for (Instance* p : {&b, &alone_b})
        p->set("0x00000002", 0.6);
    for (int block = 0; block < 4; ++block) {
        const Channels in_a = signal(2, 256 * block, 256), in_b = signal(2, 1000 + 256 * block, 256);
        const auto both = Instance::process_batch({&a, &b}, {in_a, in_b});
        EXPECT_EQ(both[0], alone_a.process(in_a)) << block;
        EXPECT_EQ(both[1], alone_b.process(in_b)) << block;
    }
}

TEST(Play, InPlaceBuffersSoundLikeSeparateOnesThroughABypassFade) {
    Module module;
    Instance apart(module, 0, 44100), same(module, 0, 44100);
    apart.set("0x00000001", 0.7);
    same.set("0x00000001", 0.7);
    for (int block = 0; block < 8; ++block) {
        if (block == 2) {
            apart.set("MasterBypassID", 1.0);
            same.set("MasterBypassID", 1.0);
        }
        const Channels in = signal(2, 300 * block, 300);
        ASSERT_EQ(same.process_in_place(in), apart.process(in)) << "block " << block;
    }
}

TEST(Play, BypassEndsAtTheInputDelayedByTheLatency) {
    Module module;
    for (int component : {0, 1}) {
        Instance plug(module, component, 48000);
        plug.set("0x00000003", 1.0);
        plug.set("MasterBypassID", 1.0);
        plug.process(signal(plug.channels(), 0, 2048));
        const Channels in = signal(plug.channels(), 2048, 512);
        const Channels out = plug.process(in);
        const auto latency = static_cast<std::size_t>(plug.latency());
        for (std::size_t c = 0; c < out.size(); ++c)
            for (std::size_t i = latency; i < out[c].size(); ++i)
                ASSERT_EQ(out[c][i], in[c][i - latency]) << component << " " << c << " " << i;
    }
}

TEST(Play, AFullQueueStillEndsAtTheNewestValue) {
    Module module;
    Instance plug(module, 0, 48000), switched_off(module, 0, 48000);
    // Far more generations than the queue holds before the host renders again; the last one switches off.
    for (int i = 0; i < 600; ++i)
        plug.set("0x00000000", 1.0);
    plug.set("0x00000000", 0.0);
    switched_off.set("0x00000000", 0.0);
    plug.process(signal(2, 0, 64));
    switched_off.process(signal(2, 0, 64));
    plug.timer(); // what did not fit goes out again
    for (int block = 1; block < 40; ++block) {
        const Channels in = signal(2, 64 * block, 64);
        const Channels got = plug.process(in), expected = switched_off.process(in);
        // Once both have faded out, each plays the delayed dry signal alone.
        if (block > 20)
            ASSERT_EQ(got, expected) << block;
    }
}

} // namespace
} // namespace aax_host
