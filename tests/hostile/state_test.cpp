// State as a hostile workstation treats it: saved and restored from another thread while audio
// plays, empty, cut and megabyte-sized random chunks, and good chunks carried into fresh instances.

#include "tests/hostile/hostile_host.h"
#include "tests/hosts/vst3/vst3_test_host.h"

#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace pelmot_hostile {
namespace {

using pelmot_host::Instance;

// Lies far outside 0 to param_count - 1, so the loops over the ordinary parameters never reach it;
// play_settings adds it separately.
constexpr ParamID bypass_id = 0x60000001;
constexpr int param_count = 5;

std::vector<char> random_bytes(Rng& rng, std::size_t size) {
    std::vector<char> bytes(size);
    for (auto& b : bytes)
        b = static_cast<char>(uniform(rng, 0, 255));
    return bytes;
}

// The stream reads straight from the caller's bytes without copying or owning them, which is why
// the const has to be cast away. Each call builds a new stream, so reading starts at the first
// byte.
tresult put_state(IComponent& component, const std::vector<char>& bytes) {
    MemoryStream stream(const_cast<char*>(bytes.data()), static_cast<TSize>(bytes.size()));
    return component.setState(&stream);
}

tresult put_controller_state(IEditController& controller, const std::vector<char>& bytes) {
    MemoryStream stream(const_cast<char*>(bytes.data()), static_cast<TSize>(bytes.size()));
    return controller.setState(&stream);
}

/// What a hostile host hands over as a state: a good one, empty, cut, one with a byte changed, or
/// random bytes up to a megabyte.
std::vector<char> hostile_state(Rng& rng, const std::vector<char>& good) {
    // The bounds of uniform are both inclusive, so 0 to 5 gives six outcomes, with 5 falling to
    // default.
    switch (uniform(rng, 0, 5)) {
    case 0:
        return good;
    case 1:
        return {};
    case 2:
        // The cut may fall anywhere from 0 to good.size(), so this case can also yield an empty
        // chunk or the whole one.
        return {good.begin(), good.begin() + uniform(rng, 0, static_cast<int>(good.size()))};
    case 3: {
        auto changed = good;
        // An empty chunk has no byte to pick: the upper bound would be -1. Otherwise the XOR with
        // a single set bit, for example 1 << 3 = 8, flips exactly one bit, so the result always
        // differs from the good chunk.
        if (!changed.empty())
            changed[static_cast<std::size_t>(uniform(rng, 0, static_cast<int>(changed.size()) - 1))] ^=
                static_cast<char>(1 << uniform(rng, 0, 7));
        return changed;
    }
    case 4: {
        // The good chunk stays intact at the front and gains between 1 and 1048576 random bytes,
        // which tests how trailing data is treated.
        auto grown = good;
        const auto tail = random_bytes(rng, static_cast<std::size_t>(uniform(rng, 1, 1 << 20)));
        grown.insert(grown.end(), tail.begin(), tail.end());
        return grown;
    }
    default:
        return random_bytes(rng, static_cast<std::size_t>(uniform(rng, 0, 1 << 20)));
    }
}

/// Plays random settings into the instance so that its state holds them.
void play_settings(Instance& plug, Rng& rng) {
    Guarded_channels in(2, 64), out(2, 64);
    for (int c = 0; c < 2; ++c)
        std::fill_n(in.channel(c), 64, 0.0f);
    Raw_changes changes;
    // Each parameter gets one point at a random offset within the 64-sample block, so 63 is the
    // last valid offset.
    for (ParamID id = 0; id < param_count; ++id)
        changes.add(id, uniform(rng, 0, 63), uniform_real(rng, 0, 1));
    changes.add(bypass_id, 0, chance(rng, 0.5) ? 1.0 : 0.0);
    play(*plug.processor, in.pointers(), out.pointers(), 2, 64, &changes, nullptr);
}

TEST(HostileState, RestoresFromAnotherThreadWhileAudioPlays) {
    // The lambda returns void, so a failing ASSERT leaves only the current call. That matters once
    // the audio thread has started: destroying a joinable std::thread ends the program, so the
    // checks made before join are EXPECTs.
    for_each_round([](Rng& rng, std::uint64_t seed) {
        Instance plug(48000, 512, 2);
        ASSERT_TRUE(plug.ok());
        play_settings(plug, rng);
        const auto good = plug.processor_state();
        ASSERT_FALSE(good.empty());

        std::atomic<bool> stop{false};
        std::atomic<std::uint64_t> blocks{0};
        std::atomic<bool> finite{true};
        std::thread audio([&] {
            // The audio thread has its own generator, derived from the round's seed. Sharing rng
            // would be a data race and would make both threads' sequences depend on timing.
            Rng audio_rng(seed ^ 0xa5a5);
            Guarded_channels in(2, 512), out(2, 512);
            Raw_changes changes;
            while (!stop.load()) {
                const int samples = uniform(audio_rng, 1, 512);
                changes.clear();
                if (chance(audio_rng, 0.2))
                    changes.add(static_cast<ParamID>(uniform(audio_rng, 0, param_count - 1)), 0,
                                uniform_real(audio_rng, 0, 1));
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < samples; ++i)
                        in.channel(c)[i] = static_cast<float>(uniform_real(audio_rng, -1, 1));
                play(*plug.processor, in.pointers(), out.pointers(), 2, samples, &changes, nullptr);
                // The exchange returns the old flag, so only the first sample that is not finite
                // gets printed; later ones find the flag already false.
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < samples; ++i)
                        if (!std::isfinite(out.channel(c)[i]) && finite.exchange(false))
                            std::printf("block %llu: %d of %d on channel %d is %g\n",
                                        static_cast<unsigned long long>(blocks.load()), i, samples, c,
                                        out.channel(c)[i]);
                // An empty text means both buffers' guards are intact. Damage clears the same flag
                // as a bad sample, so the one check after the join covers both.
                if (const auto damage = in.damaged_guard() + out.damaged_guard(); !damage.empty()) {
                    std::printf("guard: %s\n", damage.c_str());
                    finite = false;
                }
                ++blocks;
            }
        });
        // The host's other thread: saves and restores whatever it likes.
        int accepted = 0, refused = 0;
        // Saving follows every restore, accepted or refused, so reads and writes of the state both
        // overlap with the running audio.
        for (int i = 0; i < 60; ++i) {
            const auto state = hostile_state(rng, good);
            (put_state(*plug.component, state) == kResultOk ? accepted : refused)++;
            EXPECT_FALSE(plug.processor_state().empty());
        }
        // The 60 restores may finish before the audio thread has done much, so this waits for 50
        // blocks. The deadline of 10 seconds keeps a slow or stalled render from holding the test
        // here for good.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (blocks.load() < 50 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        stop = true;
        audio.join();
        // A chunk that is refused changes nothing (the audio thread, which changes values, has stopped).
        ASSERT_EQ(put_state(*plug.component, good), kResultOk);
        const auto before = plug.processor_state();
        for (int i = 0; i < 20; ++i)
            if (put_state(*plug.component,
                          random_bytes(rng, static_cast<std::size_t>(uniform(rng, 0, 64)))) != kResultOk)
                ASSERT_EQ(plug.processor_state(), before);
        EXPECT_TRUE(finite.load());
        EXPECT_GT(blocks.load(), 0u);
        // Both counts must be above zero; otherwise the 60 chunks would have exercised only one of
        // the two paths through setState.
        EXPECT_GT(refused, 0);
        EXPECT_GT(accepted, 0);
    });
}

TEST(HostileState, GoodStateComesBackByteForByteInAFreshInstance) {
    for_each_round([](Rng& rng, std::uint64_t) {
        for (int i = 0; i < 8; ++i) {
            // The saving and the restoring instance differ in sample rate and block size, so a
            // chunk that depended on either would not compare equal below.
            Instance plug(44100, 256, 2);
            ASSERT_TRUE(plug.ok());
            play_settings(plug, rng);
            const auto saved = plug.processor_state();
            const auto saved_controller = plug.controller_state();

            Instance fresh(96000, 1024, 2);
            ASSERT_TRUE(fresh.ok());
            // A host restores the controller from the processor's chunk and its own.
            ASSERT_EQ(put_state(*fresh.component, saved), kResultOk);
            // The controller gets its own stream over the same bytes, because the one inside
            // put_state is gone when that call returns.
            MemoryStream copy(const_cast<char*>(saved.data()), static_cast<TSize>(saved.size()));
            ASSERT_EQ(fresh.controller->setComponentState(&copy), kResultOk);
            ASSERT_EQ(put_controller_state(*fresh.controller, saved_controller), kResultOk);
            // Compared once before any audio has run and again after a block, since the two saves
            // may draw on different copies of the values.
            EXPECT_EQ(fresh.processor_state(), saved);
            EXPECT_EQ(fresh.controller_state(), saved_controller);
            // The restored values reach the audio side, which then saves the same again.
            Guarded_channels in(2, 100), out(2, 100);
            for (int c = 0; c < 2; ++c)
                std::fill_n(in.channel(c), 100, 0.0f);
            play(*fresh.processor, in.pointers(), out.pointers(), 2, 100, nullptr, nullptr);
            EXPECT_EQ(fresh.processor_state(), saved);
            for (ParamID id = 0; id < param_count; ++id)
                EXPECT_TRUE(std::isfinite(fresh.controller->getParamNormalized(id)));
        }
    });
}

} // namespace
} // namespace pelmot_hostile
