// A frame drawn by the editor reaches the window through the raster buffer, and only what it changed
// is drawn and copied.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

#include "include/core/SkCanvas.h"
#include "include/core/SkPaint.h"
#include "platform/win/platform_view.h"
#include "platform/win/raster_surface.h"
#include "tests/platform/win/win_test_support.h"

namespace moxa {
namespace {

// A real editor window inside a host window, drawn by the given callback. Attaching happens in the
// constructor and may already run frames, so tests compare counts with an earlier value or reset
// them rather than assume zero.
struct Painted_view {
    explicit Painted_view(View_delegate::Draw_callback draw, View_size size = {316, 240})
        : delegate(std::make_shared<View_delegate>(size, std::move(draw), [](const View_event&) {})),
          view(std::make_unique<Platform_view>(delegate)) {
        view->attach(host.get());
    }
    HWND window() const { return static_cast<HWND>(view->window()); }
    // Updating at once makes the system deliver the paint message before the call returns, so the
    // frame is over by the next line of a test.
    void paint_now() const { RedrawWindow(window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }
    /// The window's client area as it is on the screen.
    test::Screen_pixels client_pixels() const {
        test::pump_until([] { return false; }, std::chrono::milliseconds(30)); // let the screen catch up
        return test::capture_window(window());
    }
    // Needs the surface that attaching creates, and returns a reference to live counters. A test
    // that wants a value from before must copy it.
    const Raster_surface::Counts& counts() const { return delegate->surface()->counts(); }

    // The order of these members matters: the view is built last from the delegate and destroyed
    // first, while its host window and the desktop lock still exist.
    test::Desktop_lock desktop;
    test::Host_window host;
    std::shared_ptr<View_delegate> delegate;
    std::unique_ptr<Platform_view> view;
};

void fill(SkCanvas& canvas, SkColor colour, SkRect rect) {
    SkPaint paint;
    paint.setColor(colour);
    canvas.drawRect(rect, paint);
}

TEST(Raster_surface, WindowOfTheLogicalSizeGetsATopDownBgraBufferOfThatSize) {
    Painted_view v([](View_context&) {});
    const Raster_surface* s = v.delegate->surface();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width(), 316);
    EXPECT_EQ(s->height(), 240);
    // Four bytes for each of the 316 pixels, with no padding after a row.
    EXPECT_EQ(s->row_bytes(), 1264u);
    // A negative height in a bitmap header means that the first row in memory is the top one.
    EXPECT_EQ(s->header_height(), -240);
    EXPECT_EQ(s->cached_size(), (View_size{316, 240}));
    EXPECT_EQ(v.delegate->scale(), 1.0);
}

TEST(Raster_surface, PaintedFrameReachesTheWindow) {
    int frames = 0;
    Painted_view v([&](View_context& c) {
        ++frames;
        EXPECT_EQ(c.size, (View_size{316, 240}));
        SkCanvas& canvas = *c.draw_all();
        // Red takes columns 0 to 99 and blue 216 to 315. The columns between stay undrawn, so a
        // pixel at x = 158 shows what the buffer was cleared to.
        fill(canvas, SkColorSetRGB(255, 0, 0), SkRect::MakeXYWH(0, 0, 100, 240));
        fill(canvas, SkColorSetRGB(0, 0, 255), SkRect::MakeXYWH(216, 0, 100, 240));
    });
    v.paint_now();
    // At least one, not exactly one, because attaching or the system may have asked for a paint as
    // well.
    ASSERT_GE(frames, 1);
    const test::Screen_pixels p = v.client_pixels();
    EXPECT_EQ(p.rgb(10, 120), test::rgb_of(255, 0, 0)) << "left stays left: the rows are not flipped";
    EXPECT_EQ(p.rgb(300, 120), test::rgb_of(0, 0, 255)) << "red and blue are not swapped";
    EXPECT_EQ(p.rgb(158, 10), test::rgb_of(0, 0, 0)) << "cleared to opaque black";
    EXPECT_EQ(p.rgb(158, 230), test::rgb_of(0, 0, 0));
}

TEST(Raster_surface, FrameClockRunsFramesOfTheShownWindow) {
    int frames = 0;
    Painted_view v([&](View_context&) { ++frames; });
    v.view->on_show();
    const int before = frames;
    // The test itself invalidates nothing, so the five further frames must come from the clock
    // that on_show() starts.
    EXPECT_TRUE(test::pump_until([&] { return frames >= before + 5; }));
    v.view->on_hide();
}

TEST(Raster_surface, ThrowingDrawCallbackStillPresentsWhatItDrew) {
    int calls = 0;
    Painted_view v([&](View_context& c) {
        if (++calls > 1) {
            fill(*c.draw_all(), SkColorSetRGB(0, 0, 255), SkRect::MakeXYWH(0, 0, 316, 240));
            return;
        }
        // The fill asks for the whole window, but the clip leaves just the 50 by 50 corner green,
        // so (200, 200) stays black. The exception then leaves the canvas with an open save and
        // that clip.
        SkCanvas& canvas = *c.draw_all();
        canvas.save();
        canvas.clipRect(SkRect::MakeXYWH(0, 0, 50, 50));
        fill(canvas, SkColorSetRGB(0, 255, 0), SkRect::MakeXYWH(0, 0, 316, 240));
        throw std::runtime_error("broken frame");
    });
    // Attaching may already have run the callback. Resetting the count makes the next frame the
    // broken one, whatever happened before.
    calls = 0;
    v.paint_now();
    ASSERT_EQ(calls, 1);
    test::Screen_pixels p = v.client_pixels();
    EXPECT_EQ(p.rgb(10, 10), test::rgb_of(0, 255, 0));
    EXPECT_EQ(p.rgb(200, 200), test::rgb_of(0, 0, 0));
    // The next frame starts unclipped, whatever the broken one left behind.
    v.paint_now();
    ASSERT_EQ(calls, 2);
    p = v.client_pixels();
    EXPECT_EQ(p.rgb(200, 200), test::rgb_of(0, 0, 255));
}

/// A picture of a few coloured boxes; a frame draws in whole, in the parts it is given, or not at all.
struct Boxes {
    std::vector<std::pair<SkRect, SkColor>> boxes{
        {SkRect::MakeXYWH(10, 10, 60, 40), SkColorSetRGB(200, 30, 30)},
        {SkRect::MakeXYWH(250, 180, 50, 50), SkColorSetRGB(30, 200, 30)},
        {SkRect::MakeXYWH(120, 90, 80, 60), SkColorSetRGB(30, 30, 200)},
    };
    std::vector<Pixel_rect> parts; // empty: the whole window
    bool draw = true;

    // When drawing is off it returns before asking for a canvas, which is what makes a frame count
    // as not drawn. With parts given, every box is drawn into each part's canvas, also those that
    // lie elsewhere.
    void operator()(View_context& c) {
        if (!draw)
            return;
        const auto draw = [&](SkCanvas* canvas) {
            ASSERT_NE(canvas, nullptr);
            for (const auto& [rect, colour] : boxes)
                fill(*canvas, colour, rect);
        };
        if (parts.empty())
            draw(c.draw_all());
        for (const Pixel_rect& part : parts)
            draw(c.draw_part(part));
    }
};

TEST(Raster_surface, FramesCopyOnlyWhatChangedAndAFrameThatDrawsNothingCopiesNothing) {
    Boxes boxes;
    int frames = 0;
    // The boxes are captured by reference, so the test changes the picture simply by editing them
    // between frames.
    Painted_view v([&](View_context& c) {
        ++frames;
        boxes(c);
    });
    v.view->on_show();
    // Counts on from the frames already run, so each call waits for new ones.
    const auto next_frames = [&](int n) {
        const int target = frames + n;
        return test::pump_until([&] { return frames >= target; });
    };
    ASSERT_TRUE(next_frames(2));

    // The same picture drawn again: nothing differs, so nothing is copied.
    const std::uint64_t copied = v.counts().copied_pixels;
    ASSERT_TRUE(next_frames(3));
    EXPECT_EQ(v.counts().copied_pixels, copied) << "an unchanged frame was copied";

    // One box moves right by ten pixels: only the columns it left and the ones it took are copied, as two
    // parts, since the columns between them stay red.
    boxes.boxes[0].first.offset(10, 0);
    ASSERT_TRUE(next_frames(3));
    // The box covers columns 10 to 69 and moves to 20 to 79. Columns 10 to 19 and 70 to 79 change
    // over 40 rows, which makes 800 pixels. Three frames ran, but only the first of them differed
    // from what was there.
    EXPECT_EQ(v.counts().copied_pixels - copied, 2u * 10u * 40u);

    // Frames that draw nothing, as an editor's with nothing moving: no drawing and no copy, however
    // many run.
    boxes.draw = false;
    // Taken as a copy, since counts() returns a reference that would follow the live values and
    // make the checks below compare them with themselves.
    const Raster_surface::Counts still = v.counts();
    ASSERT_TRUE(next_frames(20));
    EXPECT_EQ(v.counts().drawn_frames, still.drawn_frames);
    EXPECT_EQ(v.counts().copies, still.copies);
    v.view->on_hide();
}

TEST(Raster_surface, WindowShowsThePictureAfterFramesThatDrewOnlyParts) {
    Boxes boxes;
    Painted_view v([&](View_context& c) { boxes(c); });
    v.view->on_show();
    ASSERT_TRUE(test::pump_until([&] { return v.counts().drawn_frames >= 1; }));

    // Each change drawn only where it happens (or in whole, and compared): away from the origin, across
    // row bands, at the edges.
    const std::vector<std::pair<SkRect, Pixel_rect>> moves{
        {SkRect::MakeXYWH(30, 15, 60, 40), {10, 10, 80, 45}},
        {SkRect::MakeXYWH(266, 200, 50, 40), {250, 180, 66, 60}},
        {SkRect::MakeXYWH(0, 100, 80, 60), {0, 90, 200, 70}},
        {SkRect::MakeXYWH(40, 150, 50, 60), {}},
        {SkRect::MakeXYWH(200, 20, 90, 90), {}},
    };
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const std::uint64_t drawn = v.counts().drawn_frames;
        // There are three boxes and five moves, so the last two move the first and second box
        // again.
        boxes.boxes[i % boxes.boxes.size()].first = moves[i].first;
        boxes.parts.clear();
        if (moves[i].second.width > 0)
            boxes.parts = {moves[i].second};
        // Waits for a drawn frame after each move. Without it several moves could fall into one
        // frame, and the steps between would never reach the window.
        ASSERT_TRUE(test::pump_until([&] { return v.counts().drawn_frames > drawn; }));
    }
    // No more drawing from here on, so the buffer cannot change between the capture and the
    // comparison.
    boxes.draw = false;
    const Raster_surface* s = v.delegate->surface();
    const test::Screen_pixels screen = v.client_pixels();
    RECT window{};
    GetWindowRect(v.window(), &window);
    POINT origin{0, 0};
    ClientToScreen(v.window(), &origin);
    // The captured picture starts at the window's corner and the buffer at the client area's
    // corner. This offset brings a buffer position to the matching captured one.
    const int dx = origin.x - window.left, dy = origin.y - window.top;
    int differing = 0;
    for (int y = 0; y < s->height(); ++y)
        for (int x = 0; x < s->width(); ++x)
            differing += screen.rgb(x + dx, y + dy) != (s->pixels()[y * s->width() + x] & 0xFFFFFF);
    EXPECT_EQ(differing, 0) << "pixels on the screen differ from the picture";
    v.view->on_hide();
}

TEST(Raster_surface, ChangedPartsSplitWhereEqualColumnsOrRowsLieBetween) {
    constexpr int w = 200, h = 100;
    std::vector<std::uint32_t> a(std::size_t{w} * h, 0xFF000000), b = a;
    const auto mark = [&](int x, int y) { b[y * w + x] = 0xFFFFFFFF; };
    // Checked before any mark is made: two equal pictures give no part at all.
    EXPECT_TRUE(changed_parts(a.data(), b.data(), w, h, w).empty());
    mark(5, 5);
    mark(20, 6);  // near: the same part
    mark(150, 6); // beyond the gap: a part of its own
    mark(40, 50); // after equal rows: another band
    const std::vector<Pixel_rect> parts = changed_parts(a.data(), b.data(), w, h, w);
    // Columns 5 to 20 and rows 5 to 6 make a part 16 wide and 2 high. The mark at x = 150 is on
    // row 6 alone, but its part takes the height of the whole band, so it starts at row 5.
    const std::vector<Pixel_rect> expected{{5, 5, 16, 2}, {150, 5, 1, 2}, {40, 50, 1, 1}};
    EXPECT_EQ(parts, expected);
}

TEST(View_delegate, ResizeKeepsTheScaleArithmeticSane) {
    struct Case {
        View_size logical;
        View_size expected_size;
        double expected_scale;
    };
    // The window stays 316 by 240, and the scale is its size over the logical one: 316 / 158 = 2.
    // A negative size changes nothing, while a zero width is stored but leaves the scale at 1.
    const Case cases[] = {
        {{-1, 100}, {316, 240}, 1.0}, // ignored
        {{158, 120}, {158, 120}, 2.0},
        {{0, 120}, {0, 120}, 1.0}, // no meaningful ratio
    };
    for (const Case& c : cases) {
        // A new view for each case, since a resize would otherwise carry its size and scale into
        // the next one.
        Painted_view v([](View_context&) {});
        v.delegate->resize(c.logical);
        EXPECT_EQ(v.delegate->size(), c.expected_size);
        EXPECT_EQ(v.delegate->scale(), c.expected_scale);
    }
}

TEST(View_delegate, SetSizeResizesTheWindowAndItsBuffer) {
    View_size seen{};
    Painted_view v([&](View_context& c) { seen = c.size; });
    v.view->set_size(400, 300);
    RECT client{};
    GetClientRect(v.window(), &client);
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 300);
    EXPECT_EQ(v.delegate->surface()->width(), 400);
    EXPECT_EQ(v.delegate->surface()->height(), 300);
    // Unlike a resize of the delegate alone, set_size() changes the window and the logical size
    // together, so their ratio stays at 1.
    EXPECT_EQ(v.delegate->scale(), 1.0);
    v.paint_now();
    EXPECT_EQ(seen, (View_size{400, 300}));
}

TEST(View_delegate, WithoutASurfaceAFrameCallsNoCallback) {
    int calls = 0;
    // Never attached to a window, so it has no surface. A frame must then end before the callback,
    // which would have nothing to draw on.
    View_delegate d(
        {316, 240}, [&](View_context&) { ++calls; }, [](const View_event&) {});
    d.run_frame(0, {}, 0, 0, {});
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(d.scale(), 1.0);
}

} // namespace
} // namespace moxa
