// An editor frame draws only what changed, and nothing when nothing did; the window's picture stays the
// one that drawing every frame in whole gives.

#include "formats/common/editor_frame.h"
#include "formats/common/editor_session.h"
#include "tests/formats/common/waiting_meters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>

#include "platform/win/raster_surface.h"
#include "tests/ui/editor/editor_harness.h"

namespace moxa {
namespace {

constexpr View_size window{316, 240};
constexpr std::int64_t ticks_per_frame = 10'000'000 / 144; // a display of 144 Hz

/// A shown editor in a window's pixels, fed the frames a view runs.
struct Drawn_editor {
    Task_manager tasks;
    Plug_editor editor{tasks.actor()};
    Editor_session session;
    Raster_surface surface;
    std::deque<Set_meter> waiting;

    Drawn_editor() {
        session.receiver = {
            .value = [](std::uint32_t) { return 0.0; },
            .meter = test::meters_from(waiting),
            .action = [](const Ui_action&) {},
        };
        editor.create_gui_once();
        editor.on_gui_show(Edit_context{&session.actions, Format_code::vst3, nullptr, &session.history});
        surface.resize(window.width, window.height);
    }
    ~Drawn_editor() { editor.on_gui_hide(); }

    /// One frame; `whole` draws it in whole whatever changed, as every frame was drawn before.
    void frame(std::int64_t time, const Frame_input& input, bool whole) {
        if (whole)
            session.shown.valid = false;
        View_context view;
        view.time = time;
        view.input = input;
        view.size = window;
        view.surface = &surface;
        run_editor_frame(frame_parts(session, editor, tasks), view);
        surface.end_frame();
        surface.take_changed();
    }
};

/// The two pictures differ in this many pixels.
int differing(const Raster_surface& a, const Raster_surface& b) {
    int count = 0;
    for (std::int32_t i = 0; i < window.width * window.height; ++i)
        count += a.pixels()[i] != b.pixels()[i];
    return count;
}

class PartialFrames : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::use_private_settings_folder("pelmot-partial-frame-test"); }

    /// A frame of both editors with the same input and meters; the pictures must stay equal.
    void frame(std::vector<Set_meter> meters = {}) {
        time += ticks_per_frame;
        queued.time = 0;
        const Frame_input input = queued.snapshot(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                      std::chrono::steady_clock::now().time_since_epoch())
                                                      .count());
        for (Drawn_editor* e : {&partial, &whole})
            e->waiting.assign(meters.begin(), meters.end());
        partial.frame(time, input, false);
        whole.frame(time, input, true);
        ASSERT_EQ(differing(partial.surface, whole.surface), 0) << "after frame " << ++frames;
    }
    /// Frames until both editors' settings loads have arrived and nothing moves.
    void settle() {
        for (int i = 0; i < 400 && (partial.tasks.has_ui_tasks() || whole.tasks.has_ui_tasks() ||
                                    partial.editor.wants_frame() || i < 3);
             ++i)
            frame();
    }

    Drawn_editor partial;
    Drawn_editor whole;
    Frame_input queued;
    std::int64_t time = 134'000'000'000'000'000;
    int frames = 0;
};

TEST_F(PartialFrames, MovingMetersAreDrawnWhereTheyAreAndLookAsWhenDrawnInWhole) {
    settle();
    const Raster_surface::Counts settled = partial.surface.counts();
    for (int i = 0; i < 20; ++i)
        frame();
    EXPECT_EQ(partial.surface.counts().drawn_frames, settled.drawn_frames) << "nothing moves, yet it drew";

    // Music: a new peak in every frame, clipping now and then, then silence while the levels fall.
    for (int i = 0; i < 200; ++i) {
        const double level = i < 150 ? 0.5 + 0.5 * std::sin(i * 0.3) : 0.0;
        frame({{0, level * (i % 40 == 0 ? 2.0 : 1.0)}, {1, level * 0.7}});
    }
    const Raster_surface::Counts played = partial.surface.counts();
    EXPECT_GT(played.drawn_frames, settled.drawn_frames + 150);
    EXPECT_LT(played.drawn_pixels - settled.drawn_pixels,
              (played.drawn_frames - settled.drawn_frames) * std::uint64_t(window.width * window.height) / 4)
        << "the meters' frames drew more than the meters";

    // The levels have fallen and the clip boxes gone out: the frames stop drawing.
    for (int i = 0; i < 600 && partial.editor.wants_frame(); ++i)
        frame();
    const Raster_surface::Counts fallen = partial.surface.counts();
    for (int i = 0; i < 20; ++i)
        frame();
    EXPECT_EQ(partial.surface.counts().drawn_frames, fallen.drawn_frames);
}

TEST_F(PartialFrames, PointerInputAndHeldPressesLookAsWhenDrawnInWhole) {
    settle();
    // Over the Slam knob, then pressed and held still: its outline runs with no input.
    queued.push({Pointer_move{166, 109}, 0, false});
    frame();
    queued.push({Pointer_down{pointer_button_left, 0, 166, 109}, 0, false});
    frame();
    const std::uint64_t pressed = partial.surface.counts().drawn_frames;
    for (int i = 0; i < 30; ++i)
        frame({{0, 0.25}});
    EXPECT_EQ(partial.surface.counts().drawn_frames, pressed + 30) << "the running outline stopped";
    // A drag, the release and a move away.
    queued.push({Pointer_move{166, 80}, 0, false});
    frame();
    queued.push({Pointer_up{pointer_button_left, 0, 166, 80}, 0, false});
    frame();
    queued.push({Pointer_move{300, 230}, 0, false});
    frame();
    queued.push({Pointer_leave{300, 230}, 0, false});
    frame();
    settle();
}

TEST_F(PartialFrames, HostValuesAreDrawnAtTheNextFrame) {
    settle();
    for (Drawn_editor* e : {&partial, &whole})
        e->session.values[1] = 0.8;
    const std::uint64_t before = partial.surface.counts().drawn_frames;
    frame();
    EXPECT_EQ(partial.surface.counts().drawn_frames, before + 1);
    frame();
    EXPECT_EQ(partial.surface.counts().drawn_frames, before + 1) << "drawn again though nothing changed";
}

} // namespace
} // namespace moxa
