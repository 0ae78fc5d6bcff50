/*
 * Feeds hand-made frames of pointer events to the click, drag, over, down and dwell recognisers
 * and checks which callbacks fire and in what order. The tests set the bounds first and then pass
 * whole frames to handle_events, so a gesture can span several frames through the state that the
 * recogniser keeps. Callbacks write to counters or to string logs, which show a missing call, an
 * extra call and a wrong order alike. The dwell tests set the time of a frame back instead of
 * sleeping.
 */
#include "ui/zui/gestures.h"

#include "tests/ui/zui/zui_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace moxa {
namespace {

using zui::testing::cancel;
using zui::testing::click;
using zui::testing::down;
using zui::testing::move;
using zui::testing::up;

/// The steady clock now, in nanoseconds, as the frames read it.
std::int64_t steady_now() {
    // The cast is needed because the tick length of steady_clock depends on the platform.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/// The input of one frame, with the pressed set the window would report.
Frame_input input(std::vector<Pointer_event> events, std::vector<Pressed_pointer> pressed = {}) {
    // The frame is stamped with the current time. Tests that need a pointer that has been resting
    // overwrite the time afterwards.
    Frame_input in;
    in.events = std::move(events);
    for (const Pressed_pointer& p : pressed)
        in.pressed.insert(p);
    in.time = steady_now();
    return in;
}

// Spans 10 to 30 on both axes, so (15, 15) is inside and (40, 40) or (50, 50) is outside.
const Rect box{10, 10, 20, 20};

TEST(Click, SingleClickFiresOnBothClicksOfADoubleAndDoubleOnlyOnTheSecond) {
    int singles = 0, doubles = 0;
    Click_recognizer single({.began = [&](const auto&) { ++singles; }}, {.count = 1});
    Click_recognizer twice({.began = [&](const auto&) { ++doubles; }}, {.count = 2});
    single.set_bounds(box);
    twice.set_bounds(box);
    // A double click arrives as two click events with counts 1 and 2. The recogniser for one click
    // accepts both, so an element that listens for single and double clicks sees a single one
    // first. Neither recogniser is set to consume, so both can read the same frame.
    Frame_input in = input({click(15, 15, 1), click(15, 15, 2)});
    single.handle_events(in);
    twice.handle_events(in);
    EXPECT_EQ(singles, 2);
    EXPECT_EQ(doubles, 1);
}

TEST(Click, ConsumingRecogniserSwallowsOtherButtonsWithoutFiring) {
    int fired = 0;
    Click_recognizer left({.began = [&](const auto&) { ++fired; }}, {.consume = true});
    left.set_bounds(box);
    // The first click is inside but uses button 1, the second uses the default button but is
    // outside. Consuming is thus tied to the position, while firing also depends on the button.
    Frame_input in = input({click(15, 15, 1, 1), click(40, 40)});
    left.handle_events(in);
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(in.events[0].consumed);
    EXPECT_FALSE(in.events[1].consumed); // outside
}

TEST(Click, EdgesOfTheRectangleCount) {
    int fired = 0;
    Click_recognizer r({.began = [&](const auto&) { ++fired; }}, {});
    r.set_bounds(box);
    // Both the near edge at 10 and the far edge at 30 belong to the rectangle. The click a
    // millionth beyond 30 does not, so coordinates are not rounded before the comparison.
    Frame_input in = input({click(30, 30), click(30.000001, 30), click(10, 10)});
    r.handle_events(in);
    EXPECT_EQ(fired, 2);
}

// Turns callbacks into text with the x position cut to a whole number, so one vector comparison
// checks kind, order and position together. The lambdas hold a pointer to the log, so it must stay
// where it is and outlive the recogniser; the tests declare it first.
struct Drag_log {
    std::vector<std::string> calls;
    Gesture_callbacks<Drag_recognizer::Info> callbacks() {
        return {
            .began = [this](const auto& i) { calls.push_back("began " + std::to_string(int(i.x))); },
            .changed = [this](const auto& i) { calls.push_back("changed " + std::to_string(int(i.x))); },
            .ended = [this](const auto& i) { calls.push_back("ended " + std::to_string(int(i.x))); },
            .cancelled = [this] { calls.push_back("cancelled"); },
        };
    }
};

TEST(Drag, FirstMoveAfterAPressInsideBeginsAndTheReleaseEnds) {
    Drag_log log;
    Drag_recognizer drag(log.callbacks(), {});
    drag.set_bounds(box);
    // The press alone reports nothing, and the drag begins at the first move, so the log starts
    // with 16 and not with 15. The second frame continues the same drag.
    Frame_input a = input({down(15, 15), move(16, 15), move(18, 15)});
    drag.handle_events(a);
    Frame_input b = input({move(25, 15), up(26, 15)});
    drag.handle_events(b);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"began 16", "changed 18", "changed 25", "ended 26"}));
}

TEST(Drag, NothingWithoutAMoveOrAfterAPressOutside) {
    Drag_log log;
    Drag_recognizer drag(log.callbacks(), {});
    drag.set_bounds(box);
    // Three attempts that must stay silent: a press and release without a move, a press outside
    // followed by a move into the box, and a press with button 1.
    Frame_input a = input({down(15, 15), up(15, 15), down(50, 50), move(15, 15), up(15, 15), down(15, 15, 1),
                           move(16, 16), up(16, 16, 1)});
    drag.handle_events(a);
    EXPECT_TRUE(log.calls.empty());
}

TEST(Drag, NewBoundsCancelUnlessConfiguredToKeepDragging) {
    Drag_log cancelling, keeping;
    Drag_recognizer a(cancelling.callbacks(), {.cancel_on_bounds = true});
    Drag_recognizer b(keeping.callbacks(), {.consume = true, .cancel_on_bounds = false});
    for (Drag_recognizer* r : {&a, &b}) {
        r->set_bounds(box);
        Frame_input in = input({down(15, 15), move(16, 15)});
        r->handle_events(in);
        // The bounds change in the middle of the drag. The later move to 40 lies inside the new
        // bounds, yet the cancelled drag does not resume, because a new one needs a new press.
        r->set_bounds({0, 0, 100, 100});
        Frame_input next = input({move(40, 15)});
        r->handle_events(next);
    }
    EXPECT_EQ(cancelling.calls, (std::vector<std::string>{"began 16", "cancelled"}));
    EXPECT_EQ(keeping.calls, (std::vector<std::string>{"began 16", "changed 40"}));
}

TEST(Drag, CancelEventEndsOnlyADragInProgress) {
    Drag_log log;
    Drag_recognizer drag(log.callbacks(), {});
    drag.set_bounds(box);
    // The first cancel follows a press that never moved, so there is no drag to cancel and nothing
    // is logged. The second one comes after the move to 17 and is reported.
    Frame_input a = input({down(15, 15), cancel(15, 15), down(15, 15), move(17, 15), cancel(15, 15)});
    drag.handle_events(a);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"began 17", "cancelled"}));
}

TEST(Over, WhileAButtonIsHeldOnlyThePressedElementFollowsThePointer) {
    int entered_a = 0, entered_b = 0;
    Over_recognizer a({.began = [&](const auto&) { ++entered_a; }});
    Over_recognizer b({.began = [&](const auto&) { ++entered_b; }});
    a.set_bounds(box);
    b.set_bounds({50, 10, 20, 20});
    // The held pointer was pressed at (15, 15), inside the first box. Moving on to x 55 reaches
    // the second box, which ignores it because the press did not start there.
    Frame_input in = input({move(15, 15), move(55, 15)}, {{15, 15, 0}});
    a.handle_events(in);
    b.handle_events(in);
    EXPECT_EQ(entered_a, 1);
    EXPECT_EQ(entered_b, 0);
}

TEST(Over, LeaveAndNewBoundsEndTheHover) {
    std::vector<std::string> calls;
    Over_recognizer over({.began = [&](const auto&) { calls.push_back("in"); },
                          .ended = [&](const auto&) { calls.push_back("out"); },
                          .cancelled = [&] { calls.push_back("cancelled"); }});
    over.set_bounds(box);
    Frame_input a =
        input({Pointer_event{Pointer_enter{15, 15}}, Pointer_event{Pointer_leave{15, 15}}, move(16, 16)});
    over.handle_events(a);
    // The rectangle is the same as before. Setting bounds cancels a hover even when nothing has
    // changed, so a new layout has to be followed by a fresh move.
    over.set_bounds(box);
    EXPECT_EQ(calls, (std::vector<std::string>{"in", "out", "in", "cancelled"}));
}

TEST(Down, ReleaseAnywhereEndsAPressAndNewBoundsCancelIt) {
    std::vector<std::string> calls;
    Down_recognizer r({.began = [&](const auto&) { calls.push_back("down"); },
                       .ended = [&](const auto& i) { calls.push_back("up " + std::to_string(int(i.x))); },
                       .cancelled = [&] { calls.push_back("cancelled"); }});
    r.set_bounds(box);
    // The press with button 1 counts as well, and its release at (90, 90) ends it far outside the
    // box. The last press is still held when the bounds are set again, hence the cancel.
    Frame_input a = input({down(15, 15, 1), up(90, 90, 1), down(15, 15)});
    r.handle_events(a);
    r.set_bounds(box);
    EXPECT_EQ(calls, (std::vector<std::string>{"down", "up 90", "down", "cancelled"}));
}

TEST(Dwell, ReportsOnceAfterTheDwellTimeAndEndsAtTheNextMove) {
    // The pointer must rest 2.001 s: a move 2.000 s before the frame that checks is not yet a dwell. The
    // clock runs on while the frame is checked, so a check that took a millisecond or more proves nothing
    // about that case and is made again.
    constexpr std::int64_t not_yet_ns = 2'000'000'000;
    constexpr std::int64_t dwell_ns = 2'001'000'000;
    bool checked = false;
    // The limit turns a machine that is too slow for the check into a failed expectation below
    // instead of an endless loop.
    for (int attempt = 0; attempt < 1000 && !checked; ++attempt) {
        int began = 0;
        // A new recogniser for each attempt, since one from a slow attempt may already have
        // reported.
        Dwell_recognizer dwell({.began = [&](const auto&) { ++began; }});
        dwell.set_bounds(box);
        Frame_input rested = input({move(15, 15)});
        rested.time = steady_now() - not_yet_ns;
        dwell.handle_events(rested);
        // Read after the check, this time is an upper bound for what the recogniser can have seen.
        // If handling took 0.3 ms, the pointer rested at most 2.0003 s and the result counts;
        // after 1.2 ms it could be 2.0012 s and the attempt is dropped.
        if (steady_now() - rested.time >= dwell_ns)
            continue;
        checked = true;
        EXPECT_EQ(began, 0) << "reported after resting 2.000 s";
    }
    EXPECT_TRUE(checked);

    std::vector<std::string> calls;
    Dwell_recognizer dwell({.began = [&](const auto&) { calls.push_back("began"); },
                            .ended = [&](const auto&) { calls.push_back("ended"); }});
    dwell.set_bounds(box);
    Frame_input rested = input({move(15, 15)});
    // Here a delay does no harm: it makes the rest longer than 2.001 s, never shorter.
    rested.time = steady_now() - dwell_ns;
    dwell.handle_events(rested);
    Frame_input quiet = input({});
    dwell.handle_events(quiet);
    EXPECT_EQ(calls, (std::vector<std::string>{"began"})) << "reported once after resting 2.001 s";
    Frame_input moved = input({move(16, 15)});
    dwell.handle_events(moved);
    EXPECT_EQ(calls, (std::vector<std::string>{"began", "ended"}));
}

TEST(Dwell, APressedPointerDoesNotDwell) {
    int fired = 0;
    Dwell_recognizer dwell({.began = [&](const auto&) { ++fired; }});
    dwell.set_bounds(box);
    Frame_input a = input({down(15, 15), move(16, 16)});
    // Three seconds is longer than the dwell time, so the press is what keeps the recogniser
    // silent. The pressed set is left empty, so the press is known from the down event alone.
    a.time -= 3'000'000'000;
    dwell.handle_events(a);
    Frame_input b = input({});
    dwell.handle_events(b);
    EXPECT_EQ(fired, 0);
}

} // namespace
} // namespace moxa
