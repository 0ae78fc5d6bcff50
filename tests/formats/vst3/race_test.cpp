// Host threads against the audio thread and the editor's frame, for the thread sanitizer to watch.

#include "tests/formats/vst3/processor_harness.h"

#include "formats/vst3/editor_bridge.h"
#include "formats/vst3/vst3_ids.h"
#include "tests/support/deadline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace moxa::testing {
namespace {

TEST(Races, StateCallsRaceProcessCleanly) {
    Processor_harness host;
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        for (int block = 0; !stop.load(std::memory_order_relaxed) || block < 200; ++block) {
            host.point(3, block % 64, (block % 10) / 10.0);
            host.point(static_cast<ParamID>(Vst3_param::bypass), 0, (block / 50) % 2);
            host.run(64, std::int64_t{64} * block);
        }
    });
    int restores = 0;
    for (int round = 0; round < 300; ++round) {
        EXPECT_EQ(host.restore({1, 0.5f, float(round % 7) / 7, 0.25f, 1, float(round % 2)}, 5), kResultOk);
        const auto state = host.state();
        ASSERT_EQ(state.size(), 6u);
        for (float v : state)
            ASSERT_TRUE(v >= 0 && v <= 1);
        ++restores;
    }
    stop = true;
    audio.join();
    EXPECT_EQ(restores, 300);
}

TEST(Races, SetupsRacingTheAudioThreadNeitherOverlapItNorHang) {
    // The format forbids it, but a host may set up again while its audio thread still processes: each
    // setup waits for the block in flight, and a block that finds a setup under way is silent.
    const Deadline deadline(std::chrono::seconds(30));
    Processor_harness host(48000, 256);
    std::atomic<bool> stop{false};
    std::atomic<bool> ended{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        for (std::int64_t block = 0; !stop.load(std::memory_order_relaxed); ++block) {
            host.point(2, static_cast<int32>(block % 200), (block % 3) / 2.0);
            host.run(256, 256 * block);
            const bool bounded = std::ranges::all_of(host.out, [](const std::vector<float>& channel) {
                return std::ranges::all_of(channel, [](float v) { return std::fabs(v) < 100.0f; });
            });
            if (!bounded) {
                ADD_FAILURE() << "block " << block << " is not finite and bounded";
                break;
            }
            blocks.fetch_add(1, std::memory_order_relaxed);
        }
        ended = true;
    });
    // Each setup changes the rate, and with it the latency and every delay line's length.
    const double rates[] = {44100, 96000, 48000, 22050};
    for (int setup = 0; setup < 2000; ++setup) {
        ProcessSetup s{kRealtime, kSample32, setup % 2 == 0 ? 128 : 512, rates[setup % 4]};
        EXPECT_EQ(host.processor->setupProcessing(s), kResultOk);
    }
    // The audio thread goes on making blocks after the last setup, and they sound again.
    const int before = blocks.load();
    while (blocks.load() < before + 20 && !ended.load())
        std::this_thread::yield();
    stop = true;
    audio.join();
    host.run(256);
    EXPECT_GT(std::ranges::count_if(host.out[0], [](float v) { return v != 0.0f; }), 0);
}

TEST(Races, HostValuesRaceTheFramesReaderCleanly) {
    Editor_bridge bridge;
    std::atomic<int> writers_done{0};
    auto writer = [&](int seed) {
        for (int i = 0; i < 20000; ++i) {
            bridge.on_host_value(static_cast<std::uint32_t>((i + seed) % 5), (i % 100) / 100.0);
            if (i % 7 == 0)
                bridge.on_host_value(meter_param(i % 2), (i % 1000) / 1000.0);
        }
        writers_done.fetch_add(1);
    };
    std::thread first(writer, 0), second(writer, 3);

    // The frame: takes values, pops meters and opens and closes gestures, until both writers are done
    // and one last frame has taken what they left.
    std::array<double, 5> cache{};
    int frames = 0;
    for (bool last = false; !last; ++frames) {
        last = writers_done.load() == 2;
        bridge.take_values(cache);
        for (Set_meter update; bridge.pop_meter(update);)
            ASSERT_TRUE(update.value >= 0 && update.value <= 1000);
        bridge.begin_gesture(frames % 5);
        bridge.end_gesture(frames % 5);
        if (frames % 50 == 0)
            bridge.push_last_meters();
    }
    first.join();
    second.join();
    bridge.take_values(cache);
    for (double v : cache)
        EXPECT_TRUE(v >= 0 && v <= 1);
    EXPECT_GT(frames, 0);
}

} // namespace
} // namespace moxa::testing
