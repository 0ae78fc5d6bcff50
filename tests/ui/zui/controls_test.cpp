/*
 * Drives knobs, sliders and stepped controls with made-up pointer events and checks the actions
 * they send. Most tests go through Bench, which runs one control frame by frame and writes its
 * Set_param values back into the world, so the next frame starts from them. Expected values are
 * normalized to 0..1, and a gesture is a start, its sets and an end for one parameter. Later tests
 * call the value helpers directly, or build frames and a layer by hand where Bench does not fit.
 */
#include "ui/zui/continuous_controls.h"
#include "ui/zui/shared_layouts.h"
#include "ui/zui/stepped_control.h"

#include "core/param_values.h"
#include "core/product_params.h"
#include "tests/ui/zui/zui_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace zui {
namespace {

using namespace zui::testing;

/// One control on its own, fed frames the way its layer would.
template <class Control>
struct Bench {
    Test_world world;
    std::unique_ptr<Control> control;

    // The environment goes in before the bounds, and both before the first frame, so update() runs
    // on a control that is set up.
    Bench(typename Control::Spec spec, Rect bounds) : control(std::make_unique<Control>(std::move(spec))) {
        control->on_environment(world.environment);
        control->set_bounds(bounds);
    }
    /// One frame; the values the control sees are the values after the previous frame's edits.
    void frame(std::vector<moxa::Pointer_event> events, bool shift = false,
               std::vector<moxa::Pressed_pointer> held = {}) {
        Frame_context f = world.frame({316, 240}, std::move(events));
        // Pointers still down from an earlier frame are passed in by the test; Bench does not
        // remember them.
        for (const auto& p : held)
            f.input.pressed.insert(p);
        f.shift = shift;
        control->update(f);
        // Runs after update(), so several moves in one frame all see the old value. Actions not
        // yet taken are replayed in order, which leaves the newest value in place.
        for (const moxa::Ui_action& a : world.actions.actions)
            if (const auto* set = std::get_if<moxa::Set_param>(&a))
                world.values[set->id] = set->value;
    }
};

// The same id for param and alternate means the knob has no alternate parameter.
Knob::Spec slam() {
    return {.control = {.param = 1, .alternate = 1, .skew_mid = 0.5},
            .style = Knob_style::knob_right,
            .sensitivity = 0.8};
}

H_slider::Spec slider(std::uint32_t param, double mid) {
    return {.control = {.param = param, .alternate = param, .skew_mid = mid},
            .compact = true,
            .small_value = true};
}

double last_set(const std::vector<moxa::Ui_action>& actions) {
    for (auto it = actions.rbegin(); it != actions.rend(); ++it)
        if (const auto* set = std::get_if<moxa::Set_param>(&*it))
            return set->value;
    // No Set_param was found. -1 lies outside 0..1, so it cannot pass for a real value.
    return -1;
}

/// Every start is answered by exactly one end of the same parameter, in order.
::testing::AssertionResult balanced(const std::vector<moxa::Ui_action>& actions) {
    // Used as a stack: an end must match the latest start still open, so "start 1, start 2, end 1"
    // fails. Set_param entries are not looked at.
    std::vector<std::uint32_t> open;
    for (const auto& a : actions) {
        if (const auto* s = std::get_if<moxa::Action_start>(&a))
            open.push_back(s->id);
        else if (const auto* e = std::get_if<moxa::Action_end>(&a)) {
            if (open.empty() || open.back() != e->id)
                return ::testing::AssertionFailure() << "end " << e->id << " without its start";
            open.pop_back();
        }
    }
    if (!open.empty())
        return ::testing::AssertionFailure() << open.size() << " starts without an end";
    return ::testing::AssertionSuccess();
}

TEST(Knob, DragOverItsFullHeightMovesItsSensitivityAndShiftIsTwentyTimesFiner) {
    for (const bool shift : {false, true}) {
        Bench<Knob> bench(slam(), {0, 0, 200, 100});
        bench.frame({down(100, 100)});
        // The held pointer keeps the press position (100, 100) while the move event carries the
        // new one.
        bench.frame({move(100, 50)}, shift, {{100, 100, 0}});
        bench.frame({move(100, 0)}, shift, {{100, 100, 0}});
        bench.frame({up(100, 0)}, shift);
        const auto actions = bench.world.take_actions();
        // The drag covers 100 of 100 pixels from value 0, giving 0.8 * 100 / 100 = 0.8. With shift
        // it is 0.8 / 20 = 0.04. The two halves add up only because Bench feeds the first 0.4
        // back.
        EXPECT_NEAR(last_set(actions), shift ? 0.04 : 0.8, 1e-12);
        EXPECT_TRUE(balanced(actions));
        EXPECT_EQ(std::get<moxa::Action_start>(actions.front()).id, 1u);
    }
}

TEST(Knob, DraggedPastTheEndsClampsAndOnlyTheLastIncrementOfAFrameCounts) {
    Bench<Knob> bench(slam(), {0, 0, 200, 100});
    bench.frame({down(100, 100), move(100, 90), move(100, 80)});
    // Each move covers 10 of 100 pixels, worth 0.08, and both start from 0, so the last set is
    // 0.08 and not 0.16.
    EXPECT_NEAR(last_set(bench.world.actions.actions), 0.08,
                1e-12); // both moves start from the frame's value
    // 1080 pixels upwards would add 8.64, so the value stops at 1. The next frame runs past the
    // other end and stops at 0.
    bench.frame({move(100, -1000)}, false, {{100, 100, 0}});
    EXPECT_DOUBLE_EQ(last_set(bench.world.actions.actions), 1.0);
    bench.frame({move(100, 5000), up(100, 5000)});
    EXPECT_DOUBLE_EQ(last_set(bench.world.actions.actions), 0.0);
}

TEST(Knob, EveryStartGetsExactlyOneEnd) {
    struct Case {
        const char* name;
        std::vector<std::vector<moxa::Pointer_event>> frames;
        bool rebound_after; // new bounds after the frames, as a layout pass gives
        std::size_t starts;
    };
    // The first move opens the gesture, even one that covers no distance; a press alone does not.
    // That is why the last case expects no start, and why the second press in the case before it
    // must not bring a second end.
    const std::vector<Case> cases = {
        {"released", {{down(50, 50), move(50, 40)}, {up(50, 40)}}, false, 1},
        {"cancelled where it started", {{down(50, 50), move(50, 50)}, {cancel(50, 50)}}, false, 1},
        {"moved back and cancelled",
         {{down(50, 50), move(50, 40)}, {move(50, 50)}, {cancel(50, 50)}},
         false,
         1},
        {"cut by new bounds", {{down(50, 50), move(50, 40)}}, true, 1},
        {"press cancelled after an earlier drag",
         {{down(50, 50), move(50, 40), up(50, 40)}, {down(50, 50)}},
         true,
         1},
        {"press and release only", {{down(50, 50), up(50, 50)}}, true, 0},
    };
    for (const Case& c : cases) {
        Bench<Knob> bench(slam(), {0, 0, 200, 100});
        for (const auto& events : c.frames)
            bench.frame(events);
        // The rectangle is the same as before: setting bounds ends a running drag even when
        // nothing changes in size.
        if (c.rebound_after)
            bench.control->set_bounds({0, 0, 200, 100});
        const auto actions = bench.world.take_actions();
        EXPECT_TRUE(balanced(actions)) << c.name;
        // Together with balanced() this fixes the number of ends too.
        EXPECT_EQ(std::count_if(actions.begin(), actions.end(),
                                [](const auto& a) { return std::holds_alternative<moxa::Action_start>(a); }),
                  static_cast<std::ptrdiff_t>(c.starts))
            << c.name;
    }
}

TEST(Knob, DoubleClickRestoresTheDefaultAsOneGesture) {
    Bench<Knob> bench(slam(), {0, 0, 200, 100});
    bench.world.values[1] = 0.7;
    // Both clicks fall in one frame. The first must send nothing, as exactly three actions are
    // expected.
    bench.frame({click(50, 50, 1), click(50, 50, 2)});
    EXPECT_EQ(describe(bench.world.take_actions()),
              (std::vector<std::string>{"start 1", "set 1 0", "end 1"}));
}

TEST(Knob, RightClickOpensNothingWithActionsOff) {
    Bench<Knob> bench(slam(), {0, 0, 200, 100});
    Request_slot<Popover_request> slot;
    bench.world.environment->popover_slot = &slot;
    // slam() leaves actions at its default, so the slot has to stay empty here. The second bench
    // differs only in that flag and shares the slot.
    bench.frame({click(50, 50, 1, 1)});
    EXPECT_FALSE(slot);
    Knob::Spec with_actions = slam();
    with_actions.actions = true;
    Bench<Knob> other(with_actions, {0, 0, 200, 100});
    other.world.environment->popover_slot = &slot;
    other.frame({click(50, 50, 1, 1)});
    ASSERT_TRUE(slot);
    const auto& request = std::get<Popover_request>(*slot);
    EXPECT_EQ(request.width, 200);
    EXPECT_EQ(request.height, 84);
}

TEST(Knob, ZeroSizedControlNeverSendsAValueThatIsNotANumber) {
    Bench<Knob> bench(slam(), {0, 0, 0, 0});
    bench.world.values[1] = 0.25;
    // The drag is 10 pixels over a height of 0, where a plain division would give infinity. The
    // value must come out unchanged, and since last_set() gives -1 when nothing was sent, this
    // also shows that a Set_param did go out.
    bench.frame({down(0, 0), move(0, -10), up(0, -10)});
    const double v = last_set(bench.world.take_actions());
    EXPECT_DOUBLE_EQ(v, 0.25);
}

TEST(Controls, AParameterOutsideTheListIsRefusedWhenTheEnvironmentArrives) {
    Test_world world;
    // Ids index the list from 0, so its size is the first id that is not in it.
    const std::uint32_t missing = static_cast<std::uint32_t>(world.environment->params.size());
    const auto refused = [&](Ui_element& control) {
        try {
            control.on_environment(world.environment);
        } catch (const std::out_of_range& e) {
            // Compares the exact text that the Microsoft standard library's vector::at() throws;
            // another library words it differently and would fail here.
            return std::string(e.what()) == "invalid vector subscript";
        }
        return false;
    };
    // Construction accepts the bad id, as there is no list to check it against until
    // on_environment() is called.
    Knob knob({.control = {.param = missing, .alternate = missing}});
    H_slider slider({.control = {.param = missing, .alternate = missing}});
    Button_ctrl stepped({.control = {.param = missing, .alternate = missing}});
    EXPECT_TRUE(refused(knob));
    EXPECT_TRUE(refused(slider));
    EXPECT_TRUE(refused(stepped));
}

TEST(Knob, LayoutMatchesTheProductFace) {
    Bench<Knob> bench(slam(), {24, 56, 196, 320.0 / 3});
    const Rect knob = bench.control->knob_rect();
    // The knob sits in a square as wide as the control is high, at the right edge: 24 + 196 -
    // 106.67 / 2 = 166.67.
    EXPECT_NEAR(knob.x + knob.w / 2, 166.67, 0.01);
    EXPECT_NEAR(knob.y + knob.h / 2, 109.33, 0.01);
    // The knob rectangle is 106.67 - 2 * 12 = 82.67 wide, and half of that less 4 is 37.33.
    EXPECT_NEAR(knob.w / 2 - 4, 37.33, 0.01);
    EXPECT_NEAR(bench.control->name_rect().x, 36, 1e-9);
    // The name begins 12 inside the left edge and ends where the knob's square begins, at 220 -
    // 106.67 = 113.33.
    EXPECT_NEAR(bench.control->name_rect().x + bench.control->name_rect().w, 113.33, 0.01);
}

TEST(Slider, SkewPutsTheMiddleOfTheTravelAtTheMidValue) {
    // Drive's middle shows normalized 0.33; Noise is linear.
    for (const auto& [param, mid] : {std::pair{3u, 0.33}, std::pair{2u, 0.5}}) {
        Bench<H_slider> bench(slider(param, mid), {0, 0, 100, 50});
        // The drag goes from 0 to 50 on a width of 100, half the travel, so the result must be the
        // mid value itself: 0.33 for parameter 3 and 0.5 for parameter 2.
        bench.frame({down(0, 10), move(50, 10), up(50, 10)});
        EXPECT_NEAR(last_set(bench.world.take_actions()), mid, 1e-12);
    }
}

TEST(Slider, FullWidthDragCoversTheWholeTravel) {
    Bench<H_slider> bench(slider(2, 0.5), {0, 0, 100, 50});
    bench.frame({down(0, 10), move(100, 10), up(100, 10)});
    EXPECT_DOUBLE_EQ(last_set(bench.world.take_actions()), 1.0);
}

TEST(SkewFromPosition, InvertsTheIndicatorPlacement) {
    for (const bool bipolar : {false, true})
        for (const double mid : {0.5, 0.33, 0.8})
            for (const double value : {0.0, 0.1, 0.5, 0.77, 1.0}) {
                // Goes from value to position and back. A mid of 0.5 is the linear case, the
                // others bend the scale to either side, and the values include both ends of the
                // range.
                const double position = moxa::skew_to_position(value, 0, 1, mid, bipolar);
                EXPECT_NEAR(skew_from_position(position, 0, 1, mid, bipolar), value, 1e-12)
                    << bipolar << ' ' << mid << ' ' << value;
            }
}

Button_ctrl::Spec grade() {
    return {
        .control = {.param = 4, .alternate = 4}, .style = Stepped_style::key_above_name, .name_across = true};
}

TEST(SteppedControl, LeftClickStepsAndWrapsFromTheLastChoiceToTheFirst) {
    Bench<Button_ctrl> bench(grade(), {154.67, 162.67, 65.33, 53.33});
    bench.world.values[4] = 1.0; // "Dirt"
    bench.frame({click(180, 180)});
    EXPECT_EQ(describe(bench.world.take_actions()),
              (std::vector<std::string>{"start 4", "set 4 0", "end 4"}));
    // Starts from the 0 that Bench wrote back after the first click. Four choices lie 1/3 apart,
    // so the next one is 1/3.
    bench.frame({click(180, 180)});
    EXPECT_NEAR(last_set(bench.world.take_actions()), 1.0 / 3, 1e-12);
}

TEST(SteppedControl, RightClickAsksForTheListOfChoices) {
    Bench<Button_ctrl> bench(grade(), {154.67, 162.67, 65.33, 53.33});
    Request_slot<Popover_request> slot;
    bench.world.environment->popover_slot = &slot;
    bench.frame({click(180, 180, 1, 1)});
    ASSERT_TRUE(slot);
    const auto& request = std::get<Popover_request>(*slot);
    EXPECT_EQ(request.width, 200);
    EXPECT_EQ(request.height, 144);
    // The request is anchored at the control's own left edge.
    EXPECT_DOUBLE_EQ(request.anchor.x, 154.67);
}

TEST(NextStepValue, WrapsEveryKind) {
    struct Case {
        moxa::Param_kind kind;
        double from, to;
    };
    // A toggle counts as on only above 0.5, so 0.5 steps to 1 and 0.6 to 0. The other kinds move
    // by one step, such as 1/4 for the range up to 4, and go from the top back to 0.
    const std::vector<Case> cases = {
        {moxa::Toggle{}, 0.5, 1.0},
        {moxa::Toggle{}, 0.6, 0.0},
        {moxa::Choice_list{{"a", "b", "c"}, 0}, 0.5, 1.0},
        {moxa::Choice_list{{"a", "b", "c"}, 0}, 1.0, 0.0},
        {moxa::Int_range{0, 0, 4}, 1.0, 0.0},
        {moxa::Int_range{0, 0, 4}, 0.0, 0.25},
        {moxa::Fixed_range{0, 0, 1, 0.25}, 0.5, 0.75},
        {moxa::Fixed_range{0, 0, 1, 0.25}, 1.0, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(next_step_value(c.from, c.kind), c.to, 1e-12) << c.kind.index() << ' ' << c.from;
    const double real = next_step_value(0.5, moxa::Real_range{});
    EXPECT_GT(real, 0.5);
    // A continuous range has no step of its own. Doubles just above 0.5 are about 1.1e-16 apart,
    // so this bound permits no more than a handful of them.
    EXPECT_LT(real, 0.5 + 1e-15);
}

TEST(EnteredText, IsLimitedToTheRangeAndIgnoredWhenNotAFiniteNumber) {
    Test_world world;
    const moxa::Param_spec& drive = moxa::params_by_id[3];
    struct Case {
        const char* text;
        std::vector<std::string> actions;
    };
    // Parameter 3 runs from 0 to 36, so 18 gives 0.5, while 40 and -3 are held to the ends. Text
    // without a finite number must send nothing at all, not even an empty start and end.
    for (const Case& c : std::vector<Case>{{"18 dB", {"start 3", "set 3 0.5", "end 3"}},
                                           {"40", {"start 3", "set 3 1", "end 3"}},
                                           {"-3 dB", {"start 3", "set 3 0", "end 3"}},
                                           {"nan", {}},
                                           {"inf dB", {}},
                                           {"-infinity", {}},
                                           {"loud", {}}}) {
        Shared_actions::apply_entered_text(world.environment->edit_context, drive, c.text);
        EXPECT_EQ(describe(world.take_actions()), c.actions) << c.text;
    }
}

TEST(FormatNumber, WritesAsAStreamDoes) {
    EXPECT_EQ(format_number(0, 1, true), "0.0");
    EXPECT_EQ(format_number(36, 1, true), "36.0");
    EXPECT_EQ(format_number(100, 1, true), "100.0");
    // 0.125 is exact in binary and so a true tie between 0.12 and 0.13; it goes to the even digit.
    // Rounding halves up would give 0.13.
    EXPECT_EQ(format_number(0.125, 2, false), "0.12");
}

} // namespace
} // namespace zui

namespace zui {
namespace {

using namespace zui::testing;

TEST(Knob, AltEditsTheAlternateParameterWhenItHasOne) {
    // 1 repeats the main parameter and so stands for no alternate; 2 is a real one.
    for (const std::uint32_t alternate : {1u, 2u}) {
        Test_world world;
        Knob knob({.control = {.param = 1, .alternate = alternate}, .sensitivity = 1.0});
        knob.on_environment(world.environment);
        knob.set_bounds({0, 0, 100, 100});
        Frame_context a = world.frame({316, 240}, {move(50, 50), down(50, 50)});
        // Bench::frame() sets only shift, so the frames are built here, and alt has to be set on
        // each of them.
        a.alt = true;
        knob.update(a);
        Frame_context b = world.frame({316, 240}, {move(50, 40), up(50, 40)});
        b.alt = true;
        knob.update(b);
        const auto actions = describe(world.take_actions());
        // One start, one set and one end, all within the two frames.
        ASSERT_EQ(actions.size(), 3u);
        EXPECT_EQ(actions.front(), "start " + std::to_string(alternate));
        EXPECT_EQ(knob.surface().showing_alternate(), alternate != 1);
    }
}

} // namespace
} // namespace zui

namespace zui {
namespace {

TEST(Knob, RemovedInMidDragStillEndsItsGesture) {
    testing::Test_world world;
    Element_layer layer;
    auto* knob = Layout::Ui_elements(layer.store).add<Knob>(slam());
    layer.root = Box{.element = knob};
    // The environment has to reach the knob before layout and update, as in Bench.
    pass_environment(layer.root, world.environment);
    layer.layout({0, 0, 200, 100}, 1.0, true);
    Frame_context f = world.frame({316, 240}, {testing::down(50, 50), testing::move(50, 40)});
    layer.update(f);
    // The pointer is still down and no release or cancel was sent, so the end can come only from
    // the removal. Without it the gesture would stay open for good.
    layer.clear();
    const auto actions = world.take_actions();
    EXPECT_TRUE(balanced(actions));
    EXPECT_EQ(testing::describe(actions).back(), "end 1");
}

} // namespace
} // namespace zui
