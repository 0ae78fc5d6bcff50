// Window messages sent to a real editor window become the frame's pointer events.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <variant>

#include "platform/win/platform_view.h"
#include "tests/platform/win/win_test_support.h"

namespace {

/// The thread on which every allocation fails, as when memory runs out; 0 for none.
std::atomic<DWORD> failing_thread{0};

} // namespace

// Replaces the allocation function of the whole test program, which is why it stands outside any
// namespace. The array form ends up here too by default. It refuses one chosen thread and serves
// the others, so background threads go on undisturbed while a test makes its own thread fail.
void* operator new(std::size_t size) {
    if (failing_thread.load(std::memory_order_relaxed) == GetCurrentThreadId())
        throw std::bad_alloc();
    // malloc(0) may return null, but operator new must not, so an empty request takes one byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Has to be replaced along with operator new, because memory from malloc must go back through
// free.
void operator delete(void* p) noexcept {
    std::free(p);
}
// The compiler may call this form when it knows the size, so it has to free in the same way.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace moxa {
namespace {

/// While it lives, every allocation on its thread fails.
class Failing_allocations {
public:
    // Keep its scope as small as possible: strings, containers and failing test assertions on this
    // thread allocate too, and would throw while it lives.
    Failing_allocations() { failing_thread = GetCurrentThreadId(); }
    // Clears the setting rather than restoring an earlier one, so these objects must not be
    // nested.
    ~Failing_allocations() { failing_thread = 0; }
    Failing_allocations(const Failing_allocations&) = delete;
    Failing_allocations& operator=(const Failing_allocations&) = delete;
};

// Holds its own copy of the input, so a test can look at it after the frame has ended.
struct Recorded_frame {
    Frame_input input;
    double wheel_x = 0;
    double wheel_y = 0;
};

class Pointer_input : public ::testing::Test {
protected:
    void SetUp() override {
        delegate = std::make_shared<View_delegate>(
            View_size{316, 240},
            [this](View_context& c) {
                frames.push_back({c.input, c.wheel_x, c.wheel_y});
            },
            [](const View_event&) {});
        view = std::make_unique<Platform_view>(delegate);
        view->attach(host.get());
        window = static_cast<HWND>(view->window());
        // Keep the real pointer still over the window, so that the window's leave tracking holds. The
        // window has a corner of the screen to itself: a window that other test programs open under the
        // pointer would take it away from ours, and the pointer left over theirs would hover them.
        POINT inside{150, 100};
        ClientToScreen(window, &inside);
        SetCursorPos(inside.x, inside.y);
        // Gives the messages caused by moving the real pointer time to arrive, so that they come
        // before the leave sent below and not in the middle of a test.
        test::pump_until([] { return false; }, std::chrono::milliseconds(50));
        SendMessageW(window, WM_MOUSELEAVE, 0, 0); // every test starts with the pointer not yet entered
        // This frame takes up the events left from the setup. Clearing the record afterwards lets
        // each test start with no events and no frames.
        frame();
        frames.clear();
    }

    void send(UINT message, int x, int y, WPARAM wparam = 0) {
        // Calls the window procedure directly instead of going through the message queue, so the
        // message has been handled when this returns and the order in a test is the order of
        // delivery.
        SendMessageW(window, message, wparam, MAKELPARAM(x, y));
    }
    /// Paints one frame now and returns what the editor received.
    const Recorded_frame& frame() {
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        EXPECT_FALSE(frames.empty());
        return frames.back();
    }

    test::Desktop_lock desktop;
    test::Host_window host{400, 300, 1480, 740};
    std::vector<Recorded_frame> frames;
    std::shared_ptr<View_delegate> delegate;
    std::unique_ptr<Platform_view> view;
    HWND window = nullptr;
};

// A compact picture of an event sequence: kind letter, button, click count.
std::string describe(const std::vector<Pointer_event>& events) {
    std::string out;
    for (const Pointer_event& e : events) {
        std::visit(
            [&](const auto& a) {
                using T = std::decay_t<decltype(a)>;
                // Only moves, leaves and cancels show a position, and only x, cut to a whole
                // number. The last branch covers the one kind left, the cancel. Every event ends
                // with a space, so expected texts do too, as in "down0 move(13) ".
                if constexpr (std::is_same_v<T, Pointer_down>)
                    out += "down" + std::to_string(a.button);
                else if constexpr (std::is_same_v<T, Pointer_up>)
                    out += "up" + std::to_string(a.button);
                else if constexpr (std::is_same_v<T, Pointer_move>)
                    out += "move(" + std::to_string(int(a.x)) + ")";
                else if constexpr (std::is_same_v<T, Pointer_click>)
                    out += "click" + std::to_string(a.button) + "x" + std::to_string(a.click_count);
                else if constexpr (std::is_same_v<T, Pointer_enter>)
                    out += "enter";
                else if constexpr (std::is_same_v<T, Pointer_leave>)
                    out += "leave(" + std::to_string(int(a.x)) + ")";
                else
                    out += "cancel(" + std::to_string(int(a.x)) + ")";
            },
            e.data);
        out += ' ';
    }
    return out;
}

TEST_F(Pointer_input, PressAndReleaseClickOnlyWithinTheDragBox) {
    // The limit is a system setting, so one pixel more than it is outside the box on any machine,
    // whatever its value.
    const int drag = GetSystemMetrics(SM_CXDRAG);
    struct Case {
        UINT down, up;
        int release_dx;
        const char* expected;
    };
    const Case cases[] = {
        {WM_LBUTTONDOWN, WM_LBUTTONUP, 2, "down0 up0 click0x1 "},
        {WM_LBUTTONDOWN, WM_LBUTTONUP, drag + 1, "down0 up0 "},
        {WM_RBUTTONDOWN, WM_RBUTTONUP, 2, "down1 up1 click1x1 "},
        {WM_RBUTTONDOWN, WM_RBUTTONUP, drag + 1, "down1 up1 "},
    };
    // The cases share one window. Each has to end with nothing pressed and the capture given back,
    // or the next would start in the wrong state.
    for (const Case& c : cases) {
        send(c.down, 100, 100);
        send(c.up, 100 + c.release_dx, 100);
        EXPECT_EQ(describe(frame().input.events), c.expected) << "release " << c.release_dx << " px away";
        EXPECT_TRUE(frames.back().input.pressed.empty());
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

TEST_F(Pointer_input, DoubleClickCountsTheSecondClickAndCapturesBothPresses) {
    send(WM_LBUTTONDOWN, 50, 60);
    EXPECT_EQ(GetCapture(), window);
    send(WM_LBUTTONUP, 50, 60);
    // Windows sends this message in place of the second button-down. It must therefore act as a
    // full press, and it is also what makes the next click count as 2.
    send(WM_LBUTTONDBLCLK, 51, 60);
    EXPECT_EQ(GetCapture(), window) << "the second press must see its release even outside the window";
    send(WM_LBUTTONUP, 51, 60);
    EXPECT_EQ(describe(frame().input.events), "down0 up0 click0x1 down0 up0 click0x2 ");
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Pointer_input, RightDoubleClickMessageIsNotAPress) {
    send(WM_RBUTTONDOWN, 50, 60);
    send(WM_RBUTTONUP, 50, 60);
    send(WM_RBUTTONDBLCLK, 50, 60);
    send(WM_RBUTTONUP, 50, 60);
    // The second release has no press to go with it, so it is reported as a bare up1 without a
    // click.
    EXPECT_EQ(describe(frame().input.events), "down1 up1 click1x1 up1 ");
}

TEST_F(Pointer_input, MovesOfOneFrameCoalesceToTheLastAroundAPress) {
    send(WM_MOUSEMOVE, 10, 10);
    frame(); // the pointer is inside from here on
    send(WM_MOUSEMOVE, 11, 10);
    send(WM_MOUSEMOVE, 12, 10);
    send(WM_LBUTTONDOWN, 12, 10);
    send(WM_MOUSEMOVE, 13, 10);
    // One move is kept per frame, the last, at its own place in the sequence. 11 and 12 are
    // dropped although the press came between them and 13.
    EXPECT_EQ(describe(frame().input.events), "down0 move(13) ");
    send(WM_LBUTTONUP, 13, 10);
    // Takes the release and its click out of the way, so that the next sequence holds only what
    // follows.
    frame();
    send(WM_MOUSEMOVE, 14, 10);
    send(WM_MOUSEMOVE, 15, 10);
    send(WM_MOUSEMOVE, 16, 10);
    send(WM_LBUTTONDOWN, 16, 10);
    // Here the last move came before the press and stays before it, while 14 and 15 are gone.
    EXPECT_EQ(describe(frame().input.events), "move(16) down0 ");
}

TEST_F(Pointer_input, EnterOnceLeaveAtTheLastPositionThenEnterAgain) {
    send(WM_MOUSEMOVE, 10, 10);
    send(WM_MOUSEMOVE, 20, 10);
    SendMessageW(window, WM_MOUSELEAVE, 0, 0);
    send(WM_MOUSEMOVE, 30, 10);
    // The leave message carries no position, so the last known one, 20, is reported. The later
    // move to 30 replaces the earlier moves even across the leave, which is why no move stands
    // before it.
    EXPECT_EQ(describe(frame().input.events), "enter leave(20) enter move(30) ");
}

TEST_F(Pointer_input, HeldButtonStaysPressedAcrossFramesUntilItsRelease) {
    send(WM_LBUTTONDOWN, 40, 30);
    for (int i = 0; i < 3; ++i) {
        // No message arrives between these frames. The press must be carried over from one to the
        // next, with the place where it began.
        const Frame_input& input = frame().input;
        ASSERT_EQ(input.pressed.size(), 1u);
        EXPECT_EQ(*input.pressed.begin(), (Pressed_pointer{40, 30, 0}));
    }
    send(WM_LBUTTONUP, 90, 30);
    EXPECT_TRUE(frame().input.pressed.empty());
}

TEST_F(Pointer_input, LosingTheCaptureMidPressCancelsThePress) {
    test::Host_window other(100, 100);
    send(WM_LBUTTONDOWN, 40, 30);
    send(WM_RBUTTONDOWN, 45, 30);
    // Giving the capture to another window makes the system tell the old owner that it lost it,
    // which is the message under test.
    SetCapture(other.get());
    const Frame_input& input = frame().input;
    // Each press is cancelled at its own starting place, 40 and 45, not at one shared position.
    EXPECT_EQ(describe(input.events), "down0 down1 cancel(40) cancel(45) ");
    EXPECT_TRUE(input.pressed.empty());
    // The release that eventually arrives is no click.
    send(WM_LBUTTONUP, 40, 30);
    EXPECT_EQ(describe(frame().input.events), "up0 ");
    // The other window still holds the capture. Left in place, it could disturb later tests that
    // expect no owner.
    ReleaseCapture();
}

TEST_F(Pointer_input, ReleasingOneButtonKeepsTheCaptureForTheOther) {
    send(WM_LBUTTONDOWN, 40, 30);
    send(WM_RBUTTONDOWN, 40, 30);
    send(WM_LBUTTONUP, 40, 30);
    // Giving the capture up with the first release would lose the second one if it happened
    // outside the window.
    EXPECT_EQ(GetCapture(), window);
    send(WM_RBUTTONUP, 40, 30);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(describe(frame().input.events), "down0 down1 up0 click0x1 up1 click1x1 ");
}

TEST_F(Pointer_input, WheelNotchIsTwentyUnitsForOneFrame) {
    // The high word holds the turn: one notch of 120 becomes 20 units. Two notches the other way
    // give -240, which the cast to WORD keeps as a signed 16-bit pattern, and become -40.
    SendMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(100, 100));
    SendMessageW(window, WM_MOUSEHWHEEL, MAKEWPARAM(0, WORD(-2 * WHEEL_DELTA)), MAKELPARAM(100, 100));
    const Recorded_frame& f = frame();
    EXPECT_EQ(f.wheel_y, 20.0);
    EXPECT_EQ(f.wheel_x, -40.0);
    // No wheel message came before this frame, so the turn must not be carried over from the last
    // one.
    EXPECT_EQ(frame().wheel_y, 0.0);
    EXPECT_EQ(frames.back().wheel_x, 0.0);
}

TEST_F(Pointer_input, NegativeCoordinatesOfACapturedDragStaySigned) {
    send(WM_LBUTTONDOWN, 10, 10);
    // Packed into 16 bits, -25 becomes 65511. Read back as unsigned, a drag past the left edge
    // would jump far to the right.
    SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(WORD(-25), WORD(-3)));
    const Frame_input& input = frame().input;
    const auto* move = std::get_if<Pointer_move>(&input.events.back().data);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->x, -25.0);
    EXPECT_EQ(move->y, -3.0);
    // Ends the press, so that the capture does not outlast the test.
    send(WM_LBUTTONUP, 10, 10);
}

TEST_F(Pointer_input, ExceptionInAMessageStaysInTheWindowWhichGoesOn) {
    struct Case {
        const char* what;
        std::function<void()> deliver;
    };
    const Case cases[] = {
        {"press", [&] { send(WM_LBUTTONDOWN, 10, 10); }},
        {"paint", [&] { RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }},
    };
    for (const Case& c : cases) {
        send(WM_MOUSEMOVE, 5, 5); // queued, so that the paint has input to copy
        bool escaped = false;
        try {
            // Lives only inside the try block. The checks after it build texts and need working
            // allocations again.
            const Failing_allocations failing;
            c.deliver();
        } catch (...) {
            escaped = true;
        }
        // The window procedure is called by the system, and an exception must not travel through
        // that code. It has to be caught before the procedure returns.
        EXPECT_FALSE(escaped) << c.what << ": the exception left the window procedure";
        frames.clear();
        send(WM_LBUTTONDOWN, 30, 30);
        send(WM_LBUTTONUP, 31, 30);
        // Compares only the ending, because the failed message may leave earlier events in the
        // queue, such as the move sent first. What counts is that a later click still comes
        // through whole.
        EXPECT_TRUE(describe(frame().input.events).ends_with("down0 up0 click0x1 "))
            << c.what << ": " << describe(frames.back().input.events);
        EXPECT_EQ(GetCapture(), nullptr) << c.what;
    }
}

} // namespace
} // namespace moxa
