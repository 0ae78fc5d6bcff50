// Many editors on the host's one UI thread, at a fast display, with music playing: the host's own work
// on that thread goes on beside them.

#include "tests/hosts/paced_compositor.h"
#include "tests/hosts/vst3/editor_farm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace pelmot_host {
namespace {

/// How often the host's timer fires beside sixteen editors with their meters moving at a display of that
/// rate; as often as ever the display refreshes, editors that take their time for each frame must not
/// fill the thread.
void expect_timer_fires_beside_editors(double refresh_hz) {
    SCOPED_TRACE(std::to_string(int(refresh_hz)) + " Hz");
    ASSERT_TRUE(pace_compositor(GetModuleHandleW(L"Pelmot.vst3"), refresh_hz));
    Editor_farm farm(16, true);
    const long fired_before = farm.timer_fires();
    const std::vector<long> painted_before = farm.paints();

    // A tenth of what the timer asks for in 10 s, and every editor showing its meters meanwhile.
    constexpr long wanted_fires = 100;
    constexpr long wanted_paints = 10;
    const auto least_painted = [&] {
        const std::vector<long> painted = farm.paints();
        long least = painted[0] - painted_before[0];
        for (std::size_t i = 0; i < painted.size(); ++i)
            least = std::min(least, painted[i] - painted_before[i]);
        return least;
    };
    farm.pump_until(
        [&] { return farm.timer_fires() - fired_before >= wanted_fires && least_painted() >= wanted_paints; },
        std::chrono::seconds(10));
    EXPECT_GE(farm.timer_fires() - fired_before, wanted_fires)
        << "the host's timer starves beside the editors";
    EXPECT_GE(least_painted(), wanted_paints) << "an editor stopped drawing";
}

TEST(BusyHost, TimerKeepsFiringBesideSixteenEditorsWithMovingMetersAtAFastDisplay) {
    ASSERT_TRUE(Loaded_module::get().module) << Loaded_module::get().error;
    for (double refresh_hz : {144.0, 480.0})
        expect_timer_fires_beside_editors(refresh_hz);
}

} // namespace
} // namespace pelmot_host
