// A frame drawn by the editor reaches the window through the raster buffer.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "include/core/SkCanvas.h"
#include "include/core/SkPaint.h"
#include "platform/win/platform_view.h"
#include "platform/win/raster_surface.h"
#include "tests/platform/win/win_test_support.h"

namespace moxa {
namespace {

struct Painted_view {
    explicit Painted_view(View_delegate::Draw_callback draw, View_size size = {316, 240})
        : delegate(std::make_shared<View_delegate>(size, std::move(draw), [](const View_event&) {})),
          view(std::make_unique<Platform_view>(delegate)) {
        view->attach(host.get());
    }
    HWND window() const { return static_cast<HWND>(view->window()); }
    void paint_now() const { RedrawWindow(window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }
    /// The window's client area as it is on the screen.
    test::Screen_pixels client_pixels() const {
        test::pump_until([] { return false; }, std::chrono::milliseconds(30)); // let the screen catch up
        return test::capture_window(window());
    }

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
    EXPECT_EQ(s->row_bytes(), 1264u);
    EXPECT_EQ(s->header_height(), -240);
    EXPECT_EQ(s->cached_size(), (View_size{316, 240}));
    EXPECT_EQ(v.delegate->scale(), 1.0);
}

TEST(Raster_surface, PaintedFrameReachesTheWindow) {
    int frames = 0;
    Painted_view v([&](View_context& c) {
        ++frames;
        EXPECT_EQ(c.size, (View_size{316, 240}));
        fill(*c.canvas, SkColorSetRGB(255, 0, 0), SkRect::MakeXYWH(0, 0, 100, 240));
        fill(*c.canvas, SkColorSetRGB(0, 0, 255), SkRect::MakeXYWH(216, 0, 100, 240));
    });
    v.paint_now();
    ASSERT_GE(frames, 1);
    const test::Screen_pixels p = v.client_pixels();
    EXPECT_EQ(p.rgb(10, 120), test::rgb_of(255, 0, 0)) << "left stays left: the rows are not flipped";
    EXPECT_EQ(p.rgb(300, 120), test::rgb_of(0, 0, 255)) << "red and blue are not swapped";
    EXPECT_EQ(p.rgb(158, 10), test::rgb_of(0, 0, 0)) << "cleared to opaque black";
    EXPECT_EQ(p.rgb(158, 230), test::rgb_of(0, 0, 0));
}

TEST(Raster_surface, FrameClockRepaintsTheShownWindow) {
    int frames = 0;
    Painted_view v([&](View_context&) { ++frames; });
    v.view->on_show();
    const int before = frames;
    EXPECT_TRUE(test::pump_until([&] { return frames >= before + 5; }));
    v.view->on_hide();
}

TEST(Raster_surface, ThrowingDrawCallbackStillPresentsWhatItDrew) {
    int calls = 0;
    Painted_view v([&](View_context& c) {
        if (++calls > 1) {
            fill(*c.canvas, SkColorSetRGB(0, 0, 255), SkRect::MakeXYWH(0, 0, 316, 240));
            return;
        }
        c.canvas->save();
        c.canvas->clipRect(SkRect::MakeXYWH(0, 0, 50, 50));
        fill(*c.canvas, SkColorSetRGB(0, 255, 0), SkRect::MakeXYWH(0, 0, 316, 240));
        throw std::runtime_error("broken frame");
    });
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

TEST(View_delegate, ResizeKeepsTheScaleArithmeticSane) {
    struct Case {
        View_size logical;
        View_size expected_size;
        double expected_scale;
    };
    const Case cases[] = {
        {{-1, 100}, {316, 240}, 1.0}, // ignored
        {{158, 120}, {158, 120}, 2.0},
        {{0, 120}, {0, 120}, 1.0}, // no meaningful ratio
    };
    for (const Case& c : cases) {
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
    EXPECT_EQ(v.delegate->scale(), 1.0);
    v.paint_now();
    EXPECT_EQ(seen, (View_size{400, 300}));
}

TEST(View_delegate, WithoutASurfacePaintCallsNoCallback) {
    int calls = 0;
    View_delegate d(
        {316, 240}, [&](View_context&) { ++calls; }, [](const View_event&) {});
    d.paint(0, {}, 0, 0, {});
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(d.scale(), 1.0);
}

} // namespace
} // namespace moxa
