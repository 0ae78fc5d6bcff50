// The editor through the module's GUI object: it opens in the host's window, edits by drag, resizes by
// its grip, and leaves no gesture open when it closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "tests/hosts/aax/aax_test_host.h"

namespace aax_host {
namespace {

constexpr const char* slam = "0x00000001";

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

/// PELMOT_AAX_HOLD_MS keeps each window up that long, for a look at it.
void hold(Gui_host& host) {
    if (const char* ms = std::getenv("PELMOT_AAX_HOLD_MS"))
        host.pump(std::atoi(ms));
}

/// The plug-in window's pixels as the screen shows them.
std::vector<COLORREF> capture(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    std::vector<COLORREF> pixels;
    HDC dc = GetDC(window);
    for (LONG y = 0; y < r.bottom; y += 2)
        for (LONG x = 0; x < r.right; x += 2)
            pixels.push_back(GetPixel(dc, x, y));
    ReleaseDC(window, dc);
    return pixels;
}

std::size_t count_differing(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
    if (a.size() != b.size())
        return std::max(a.size(), b.size());
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
}

/// Runs the message loop until the window shows a drawn frame: before its first paint it is all one
/// colour. The first frame can take long on a loaded machine, so no fixed wait is enough.
bool wait_painted(Gui_host& host) {
    return host.pump_until([&] {
        const auto pixels = capture(host.child());
        return std::adjacent_find(pixels.begin(), pixels.end(), std::not_equal_to<>()) != pixels.end();
    });
}

struct Gui : ::testing::Test {
    Module module;
    Instance plug{module, 0, 48000};
    Gui_host host{module, plug};
};

TEST_F(Gui, OpensAtTheDesignSizeInsideTheHostsWindow) {
    ASSERT_TRUE(host.ok());
    AAX_Point size{};
    host.gui().GetViewSize(&size);
    EXPECT_EQ(size.horz, 316.0f);
    EXPECT_EQ(size.vert, 240.0f);
    host.open();
    ASSERT_NE(host.child(), nullptr);
    EXPECT_TRUE(IsWindowVisible(host.child()));
    RECT r{};
    GetClientRect(host.child(), &r);
    EXPECT_EQ(r.right - r.left, 316);
    EXPECT_EQ(r.bottom - r.top, 240);
    EXPECT_TRUE(wait_painted(host));
    hold(host);
    host.close();
    EXPECT_EQ(host.child(), nullptr);
}

TEST_F(Gui, ADragOnTheKnobTouchesSetsAndReleasesTheParameter) {
    host.open();
    ASSERT_TRUE(wait_painted(host));
    const double before = plug.get(slam);
    host.drive.drag({190, 80}, {190, 20}, 8);
    // The editor takes the queued input at its next frame.
    host.pump_until([&] { return contains(plug.released, slam); });
    hold(host);
    EXPECT_TRUE(contains(plug.touched, slam));
    EXPECT_TRUE(contains(plug.set_requests, slam));
    EXPECT_TRUE(contains(plug.released, slam));
    EXPECT_GT(plug.get(slam), before);
    EXPECT_TRUE(contains(host.mouse_calls, std::string("down ") + slam));
    EXPECT_TRUE(contains(host.mouse_calls, std::string("drag ") + slam));
    EXPECT_TRUE(contains(host.mouse_calls, std::string("up ") + slam));
}

TEST_F(Gui, ClosingInMidDragReleasesTheParameter) {
    host.open();
    ASSERT_TRUE(wait_painted(host));
    host.drive.drag({190, 80}, {190, 40}, 8, false);
    ASSERT_TRUE(host.pump_until([&] { return contains(plug.touched, slam); }));
    EXPECT_FALSE(contains(plug.released, slam));
    host.close();
    EXPECT_TRUE(contains(plug.released, slam));
}

TEST_F(Gui, AContainerHandedOverAgainGetsANewWindow) {
    host.open();
    ASSERT_TRUE(wait_painted(host));
    host.close();
    host.open();
    ASSERT_NE(host.child(), nullptr);
    ASSERT_TRUE(wait_painted(host));
    host.drive.drag({190, 80}, {190, 30}, 8);
    EXPECT_TRUE(host.pump_until([&] { return contains(plug.released, slam); }));
}

TEST_F(Gui, TheGripResizesTheViewWhenTheHostAccepts) {
    host.open();
    ASSERT_TRUE(wait_painted(host));
    host.drive.drag({311, 235}, {411, 315}, 10);
    // The editor takes the queued drag at its next frames; the view has its size once the host's
    // window has the size asked last.
    host.pump_until([&] {
        AAX_Point now{};
        host.gui().GetViewSize(&now);
        RECT client{};
        GetClientRect(host.child(), &client);
        return !host.sizes_asked.empty() && now.horz == host.sizes_asked.back().horz && now.horz > 316.0f &&
               client.right - client.left == static_cast<LONG>(now.horz);
    });
    ASSERT_FALSE(host.sizes_asked.empty());
    AAX_Point size{};
    host.gui().GetViewSize(&size);
    EXPECT_EQ(size.horz, host.sizes_asked.back().horz);
    EXPECT_EQ(size.vert, host.sizes_asked.back().vert);
    EXPECT_GT(size.horz, 316.0f);
    RECT r{};
    GetClientRect(host.child(), &r);
    EXPECT_EQ(r.right - r.left, static_cast<LONG>(size.horz));
    hold(host);
}

TEST_F(Gui, ARefusedResizeKeepsTheSize) {
    host.accept_resize = false;
    host.open();
    ASSERT_TRUE(wait_painted(host));
    host.drive.drag({311, 235}, {411, 315}, 10);
    ASSERT_TRUE(host.pump_until([&] { return !host.sizes_asked.empty(); }));
    AAX_Point size{};
    host.gui().GetViewSize(&size);
    EXPECT_EQ(size.horz, 316.0f);
    EXPECT_EQ(size.vert, 240.0f);
}

TEST(GuiMeters, ANewWindowStartsAtTheLevelsTheRenderSentLast) {
    Module module;
    std::vector<COLORREF> shown[2];
    for (int loud = 0; loud < 2; ++loud) {
        Instance plug(module, 0, 48000);
        plug.process(Channels(2, std::vector<float>(512, loud ? 0.8f : 0.0f)));
        Gui_host host(module, plug);
        host.open();
        // No audio while the window is open: it can show only the levels it started at. The idle
        // window is taken once drawn; the loud one until its meters differ from it or time is up.
        if (loud == 0) {
            ASSERT_TRUE(wait_painted(host));
        } else {
            host.pump_until([&] { return count_differing(capture(host.child()), shown[0]) > 20; });
        }
        shown[loud] = capture(host.child());
        hold(host);
    }
    ASSERT_EQ(shown[0].size(), shown[1].size());
    EXPECT_GT(count_differing(shown[0], shown[1]), 20u);
}

} // namespace
} // namespace aax_host
