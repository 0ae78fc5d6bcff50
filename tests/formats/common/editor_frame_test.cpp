/*
 * Drives run_editor_frame with queued meter updates and user actions, then checks what comes out:
 * displayed meter values, parameter values, calls to the host and undo entries. Frame_harness owns
 * the state that a frame reads and changes. A test fills the waiting queue or posts actions as a
 * UI task, runs a frame, and reads the harness afterwards. Several tests run more than one frame
 * on the same harness, because meter values and open gestures carry over from one frame to the
 * next.
 */
#include "formats/common/editor_frame.h"
#include "tests/formats/common/waiting_meters.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <deque>
#include <limits>
#include <vector>

namespace moxa {
namespace {

/// The parameter id of a parameter action, or -1.
std::int64_t id_of(const Ui_action& action) {
    return std::visit(
        [](const auto& a) -> std::int64_t {
            // Tested at compile time for each alternative of the variant, so an action without an
            // id member still compiles and yields -1.
            if constexpr (requires { a.id; })
                return a.id;
            else
                return -1;
        },
        action);
}

template <class Alternative>
bool is(const Ui_action& action, std::uint32_t id) {
    // The unsigned id widens to 64 bits before the comparison, so the -1 of an action without an
    // id equals no id, not even 0xFFFFFFFF.
    return std::holds_alternative<Alternative>(action) && id_of(action) == id;
}

constexpr Meter_spec peak_meter{.index = 0, .min = 0, .max = 1000, .kind = Meter_kind::peak};

/// A view with the parts a format adapter owns; the host side records what it is handed.
struct Frame_harness {
    Task_manager tasks;
    // Built from the task manager's actor, so tasks has to stay declared above it: members are
    // constructed in declaration order and destroyed in reverse.
    Plug_editor editor{tasks.actor()};
    Action_list actions;
    Edit_history history;
    Open_gestures gestures;
    Shown_inputs shown;
    std::array<double, 5> values{1, 0, 0, 0, 0};
    std::array<Meter_state, 2> meters{};
    std::vector<Meter_spec> specs{meter_specs.begin(), meter_specs.end()};
    std::deque<Set_meter> waiting;
    std::vector<Ui_action> sent;
    // The callbacks refer to this harness's own waiting queue and sent list, so a copied or moved
    // harness would still use those of the first one.
    Ui_receiver receiver{
        .value = [](std::uint32_t) { return 0.0; },
        .meter = test::meters_from(waiting),
        .action = [this](const Ui_action& action) { sent.push_back(action); },
    };

    void frame() {
        View_context view;
        run_editor_frame(
            Editor_frame_parts{
                .meter_specs = specs,
                .receiver = receiver,
                .values = values,
                .meters = meters,
                .editor = editor,
                .actions = actions,
                .history = history,
                .tasks = tasks,
                .gestures = gestures,
                .shown = shown,
            },
            view);
    }

    /// Actions pushed by a mailbox task belong to the frame that runs it.
    void in_next_frame(std::vector<Ui_action> pushed) {
        // The list is captured by value because the task runs later, inside frame(). A failed
        // assertion here leaves only this helper, not the calling test.
        ASSERT_TRUE(tasks.post_to_ui([this, pushed] {
            for (const Ui_action& a : pushed)
                actions.actions.push_back(a);
        }));
        frame();
    }
};

TEST(MeterUpdate, PeakShowsTheLargestValueOfTheFrame) {
    struct Case {
        std::vector<double> updates;
        double shown;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c : {Case{{0.5, 0.0}, 0.5}, Case{{0.0, 0.5}, 0.5}, Case{{0.2, nan, 0.1}, 0.2}}) {
        // Starts above every update and not fresh: the frame's first update must replace 0.9, and
        // only later ones compete for the maximum. A NaN among them is passed over, so 0.2, NaN,
        // 0.1 gives 0.2.
        Meter_state state{.value = 0.9};
        for (double v : c.updates)
            take_meter_update(peak_meter, state, v);
        EXPECT_EQ(state.value, c.shown);
        EXPECT_TRUE(state.fresh);
    }
}

TEST(EditorFrame, PeakMeterHoldsItsValueUntilAFrameEndsOnSilence) {
    Frame_harness h;
    // The largest value of this frame is 0.5, but the last one is 0, so 0 remains afterwards. With
    // the order turned round, as in the next frame, 0.5 remains.
    h.waiting = {{0, 0.5}, {0, 0.0}};
    h.frame();
    EXPECT_EQ(h.meters[0].value, 0.0) << "the frame ended on a zero peak";

    h.waiting = {{0, 0.0}, {0, 0.5}, {1, 0.25}};
    h.frame();
    EXPECT_EQ(h.meters[0].value, 0.5);
    EXPECT_EQ(h.meters[1].value, 0.25);

    h.frame();
    EXPECT_EQ(h.meters[0].value, 0.5) << "no update: the last value stays";
    EXPECT_FALSE(h.meters[0].fresh);
}

TEST(EditorFrame, LevelTakesTheLastValueAndPulseLastsOneFrame) {
    Frame_harness h;
    h.specs = {{.index = 0, .kind = Meter_kind::level}, {.index = 1, .kind = Meter_kind::pulse}};
    // The level keeps 0.3, the later of its two updates. Index 7 has neither a spec nor an element
    // in the two-element meters array, so it must be ignored.
    h.waiting = {{0, 0.7}, {0, 0.3}, {1, 0.2}, {7, 1.0}};
    h.frame();
    EXPECT_EQ(h.meters[0].value, 0.3);
    EXPECT_EQ(h.meters[1].value, 0.0) << "a pulse is shown as 1.0 during its frame only";
    EXPECT_FALSE(h.meters[1].pulse);
}

TEST(EditorFrame, HandsTheFramesActionsToTheHostInOrderAndShowsTheEditAtOnce) {
    Frame_harness h;
    h.actions.actions.push_back(Set_param{4, 1.0}); // left over from an earlier frame
    h.in_next_frame({Action_start{2}, Set_param{2, 0.7}, Action_end{2}, Request_resize{400, 300}});

    ASSERT_EQ(h.sent.size(), 4u);
    EXPECT_TRUE(is<Action_start>(h.sent[0], 2));
    EXPECT_EQ(std::get<Set_param>(h.sent[1]).value, 0.7);
    EXPECT_TRUE(is<Action_end>(h.sent[2], 2));
    EXPECT_EQ(std::get<Request_resize>(h.sent[3]).width, 400);
    EXPECT_EQ(h.values[2], 0.7) << "shown although the host echoes nothing";
    // The leftover Set_param for id 4 was dropped before the posted task ran: it is neither among
    // the four sent actions nor applied to the values.
    EXPECT_EQ(h.values[4], 0.0);

    // Start, set and end of one gesture make a single undo step, which holds a single change.
    ASSERT_EQ(h.history.undo_stack().size(), 1u);
    EXPECT_EQ(h.history.undo_stack()[0][0].before, 0.0) << "recorded against the values before the frame";
    EXPECT_EQ(h.history.undo_stack()[0][0].after, 0.7);
}

TEST(EditorFrame, NeverHandsTheHostAnEndWithoutItsStart) {
    Frame_harness h;
    h.in_next_frame({Action_end{3}});
    EXPECT_TRUE(h.sent.empty());

    // Parameter 1 is left open across the next frame. Parameter 3 adds its start and first end,
    // which makes four sent actions in all.
    h.in_next_frame({Action_start{1}, Set_param{1, 0.4}});
    h.in_next_frame({Action_start{3}, Action_end{3}, Action_end{3}});
    EXPECT_EQ(h.sent.size(), 4u) << "the second end of parameter 3 is dropped";

    h.sent.clear();
    h.gestures.end_all(h.receiver);
    ASSERT_EQ(h.sent.size(), 1u) << "closing ends the drag that is still open";
    EXPECT_TRUE(is<Action_end>(h.sent[0], 1));
    EXPECT_TRUE(h.gestures.empty());
}

} // namespace
} // namespace moxa
