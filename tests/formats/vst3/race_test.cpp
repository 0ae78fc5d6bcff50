// Host threads against the audio thread and the editor's frame, for the thread sanitizer to watch.

#include "tests/formats/vst3/processor_harness.h"

#include "formats/vst3/editor_bridge.h"
#include "formats/vst3/vst3_ids.h"

#include <gtest/gtest.h>

#include <atomic>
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
