// Audio through the built module: the reference renders, mono and stereo, batches, in-place buffers,
// bypass and the timer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "tests/dsp/reference_data.h"
#include "tests/hosts/aax/aax_test_host.h"
#include "tests/hosts/reference_render.h"

namespace aax_host {
namespace {

using pelmot_host::expect_matches_reference;
using pelmot_host::render_through;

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

    // The render applies a change's values before the block at whose start it stands; the host's timer
    // runs after the blocks that end in the first 512 samples of every 4096.
    constexpr std::int64_t max_block = 512;
    std::int64_t rendered = 0;
    const auto out = render_through(
        c, max_block, [&](std::uint32_t id, double normalized) { plug.set(host_id(id).c_str(), normalized); },
        [&](const Channels& in) {
            Channels block = plug.process(in);
            rendered += static_cast<std::int64_t>(in[0].size());
            if ((rendered / max_block) % 8 == 0)
                plug.timer();
            return block;
        });
    expect_matches_reference(c, out);
}

INSTANTIATE_TEST_SUITE_P(Cases, Reference_render, ::testing::ValuesIn(pelmot_test::reference_case_names()),
                         pelmot_host::case_test_name);

TEST(Play, ABatchRendersEachInstanceAsAlone) {
    Module module;
    Instance a(module, 0, 48000), b(module, 0, 48000), alone_a(module, 0, 48000), alone_b(module, 0, 48000);
    for (Instance* p : {&a, &alone_a})
        p->set("0x00000003", 0.8);
    for (Instance* p : {&b, &alone_b})
        p->set("0x00000002", 0.6);
    for (std::int64_t block = 0; block < 4; ++block) {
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
    for (std::int64_t block = 0; block < 8; ++block) {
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
    for (std::int64_t block = 1; block < 40; ++block) {
        const Channels in = signal(2, 64 * block, 64);
        const Channels got = plug.process(in), expected = switched_off.process(in);
        // Once both have faded out, each plays the delayed dry signal alone.
        if (block > 20)
            ASSERT_EQ(got, expected) << block;
    }
}

} // namespace
} // namespace aax_host
