// What one editor frame costs at 632 x 480: plain, and with each overlay open. The editor repaints at the
// display rate, so a frame's cost times 60 is its share of one core.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/ui/editor/editor_harness.h"
#include "ui/zui/continuous_controls.h"
#include "ui/zui/stepped_control.h"

namespace {

using moxa::testing::Editor_harness;
using Clock = std::chrono::steady_clock;

constexpr int width = 632;
constexpr int height = 480;
constexpr int warm_up_frames = 30;
constexpr int rounds = 15;
constexpr int frames_per_round = 60;

/// The mean frame time in milliseconds of the fastest round: on a shared machine the slower rounds measure
/// the other programs.
double frame_ms(Editor_harness& h, const std::function<void()>& before_frame) {
    for (int i = 0; i < warm_up_frames; ++i) {
        before_frame();
        h.frame(width, height);
    }
    std::vector<double> means;
    for (int r = 0; r < rounds; ++r) {
        const auto start = Clock::now();
        for (int i = 0; i < frames_per_round; ++i) {
            before_frame();
            h.frame(width, height);
        }
        means.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count() /
                        frames_per_round);
    }
    return *std::min_element(means.begin(), means.end());
}

zui::Rect centre_of(const zui::Rect* r) {
    return {r->x + r->w / 2, r->y + r->h / 2, 0, 0};
}

} // namespace

// NOLINTNEXTLINE(bugprone-exception-escape): a tool that fails ends with the runtime's report
int main() {
    moxa::testing::use_private_settings_folder("pelmot-editor-bench");
    Editor_harness h;
    h.frame(width, height);
    const zui::Rect grade = centre_of(moxa::testing::placed_rect<zui::Button_ctrl>(h.editor));
    const zui::Rect info = centre_of(moxa::testing::placed_rect<zui::Button>(h.editor, 1));

    // Meters that move every frame, as with music playing.
    int tick = 0;
    auto playing = [&] {
        ++tick;
        h.meters = {0.3 + 0.2 * (tick % 7) / 7.0, 0.25 + 0.2 * (tick % 5) / 5.0};
    };

    struct Row {
        std::string what;
        double ms;
    };
    std::vector<Row> rows;
    rows.push_back({"plain", frame_ms(h, playing)});

    h.click(grade.x, grade.y, moxa::pointer_button_right);
    h.frame(width, height);
    const bool list_open = h.editor.resolver()->popover().has_value();
    rows.push_back({"grade list open", list_open ? frame_ms(h, playing) : -1});
    h.click(4, 4); // outside: closes it
    h.frame(width, height);

    h.move(grade.x, grade.y);
    try {
        h.frame_until([&] { return h.editor.resolver()->hint().has_value(); }, width, height);
        rows.push_back({"hint open", frame_ms(h, playing)});
    } catch (const std::exception&) {
        rows.push_back({"hint open", -1});
    }
    h.move(grade.x + 1, grade.y);
    h.frame(width, height);

    h.click(info.x, info.y);
    h.frame(width, height);
    const bool info_open = h.editor.resolver()->modal().has_value();
    rows.push_back({"info panel open", info_open ? frame_ms(h, playing) : -1});

    std::printf("editor frame at %d x %d, fastest of %d rounds of %d frames\n", width, height, rounds,
                frames_per_round);
    std::printf("%-18s %10s %12s %14s\n", "state", "ms/frame", "x plain", "core at 60 Hz");
    for (const Row& r : rows) {
        if (r.ms < 0) {
            std::printf("%-18s %10s\n", r.what.c_str(), "did not open");
            continue;
        }
        std::printf("%-18s %10.3f %12.2f %13.1f%%\n", r.what.c_str(), r.ms, r.ms / rows[0].ms,
                    r.ms * 60 / 10);
    }
    return 0;
}
