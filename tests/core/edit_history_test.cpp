/*
 * Feeds Edit_history one frame at a time: record_actions takes the frame's actions together with
 * the parameter values from before that frame, and the tests read the undo and redo stacks that
 * result. An undo entry is a list of changes, each with an id and the values before and after, and
 * it appears once the last open gesture has ended. Undo and redo take two steps: request notes
 * what is wanted, and run_request turns it into actions in an Action_list.
 */
#include "core/edit_history.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace moxa {
namespace {

// A complete gesture within one frame. Tests that need a drag over several frames, or unbalanced
// starts and ends, spell out their actions instead.
std::vector<Ui_action> gesture(std::uint32_t id, double value) {
    return {Action_start{id}, Set_param{id, value}, Action_end{id}};
}

TEST(EditHistory, OneGesturePerUndoEntryWithBeforeAndAfter) {
    Edit_history history;
    const double values[] = {1.0, 0.2, 0.0};
    std::vector<Ui_action> frame = gesture(1, 0.7);
    const auto second = gesture(2, 0.4);
    frame.insert(frame.end(), second.begin(), second.end());
    // Both gestures arrive in a single call, so the split into two entries comes from the end of
    // the first gesture and not from a frame boundary.
    history.record_actions(frame, values);
    ASSERT_EQ(history.undo_stack().size(), 2u);
    const Param_change& first = history.undo_stack()[0].at(0);
    EXPECT_EQ(first.id, 1u);
    // The values are indexed by parameter id, so the value before for parameter 1 is the second
    // element, 0.2.
    EXPECT_EQ(first.before, 0.2);
    EXPECT_EQ(first.after, 0.7);
    EXPECT_EQ(history.undo_stack()[1].at(0).id, 2u);
}

TEST(EditHistory, DragAcrossFramesMakesOneEntryWhenItEnds) {
    Edit_history history;
    // The view's values before each frame: each holds what the frames before it set.
    const double values[][2] = {{0.0, 0.5}, {0.0, 0.6}, {0.0, 0.7}};
    const std::vector<Ui_action> frames[] = {
        {Action_start{1}, Set_param{1, 0.6}}, {Set_param{1, 0.7}}, {Set_param{1, 0.8}, Action_end{1}}};
    history.record_actions(frames[0], values[0]);
    history.record_actions(frames[1], values[1]);
    EXPECT_TRUE(history.undo_stack().empty());
    EXPECT_TRUE(history.in_gesture());
    history.record_actions(frames[2], values[2]);
    ASSERT_EQ(history.undo_stack().size(), 1u);
    // The value before stays the 0.5 of the frame in which the gesture started; the 0.6 and 0.7
    // passed with the later frames do not replace it.
    EXPECT_EQ(history.undo_stack()[0][0].before, 0.5);
    EXPECT_EQ(history.undo_stack()[0][0].after, 0.8);
}

TEST(EditHistory, UnchangedGesturesLeaveNoEntryAndKeepRedo) {
    Edit_history history;
    const double values[] = {0.0, 0.5};
    // Records and undoes one real change first, so that the redo stack holds an entry which the
    // unchanged gestures below must not clear.
    history.record_actions(gesture(1, 0.9), values);
    history.request(Edit_history::Request::undo);
    Action_list list;
    history.run_request(list);
    ASSERT_EQ(history.redo_stack().size(), 1u);

    // A drag back to where it started, and a click that sets the current value.
    history.record_actions(
        std::vector<Ui_action>{Action_start{1}, Set_param{1, 0.8}, Set_param{1, 0.5}, Action_end{1}}, values);
    history.record_actions(gesture(1, 0.5), values);
    EXPECT_TRUE(history.undo_stack().empty());
    EXPECT_EQ(history.redo_stack().size(), 1u);

    // A real change empties the redo stack.
    history.record_actions(gesture(1, 0.1), values);
    EXPECT_EQ(history.undo_stack().size(), 1u);
    EXPECT_TRUE(history.redo_stack().empty());
}

TEST(EditHistory, NaNCountsAsAChange) {
    Edit_history history;
    const double values[] = {std::numeric_limits<double>::quiet_NaN()};
    // NaN compares unequal even to itself, so before and after count as different although both
    // are NaN.
    history.record_actions(gesture(0, std::numeric_limits<double>::quiet_NaN()), values);
    EXPECT_EQ(history.undo_stack().size(), 1u);
}

TEST(EditHistory, StrayActionsChangeNothing) {
    Edit_history history;
    const double values[] = {0.0, 0.5, 0.5};
    // No gesture is open here, so the end and the value have nothing to belong to, and the resize
    // concerns no parameter.
    const std::vector<Ui_action> stray = {Action_end{1}, Set_param{1, 0.9}, Request_resize{10, 10}};
    history.record_actions(stray, values);
    EXPECT_FALSE(history.in_gesture());
    EXPECT_TRUE(history.undo_stack().empty());
    // A value set for a parameter the gesture did not start is not recorded.
    history.record_actions(std::vector<Ui_action>{Action_start{1}, Set_param{2, 0.9}, Action_end{1}}, values);
    EXPECT_TRUE(history.undo_stack().empty());
}

TEST(EditHistory, OverlappingGesturesMakeOneEntryAndKeepTheFirstBefore) {
    Edit_history history;
    // Over three frames; each parameter is started again once the frames before have moved it.
    const double values[][3] = {{0.0, 0.1, 0.2}, {0.0, 0.5, 0.2}, {0.0, 0.7, 0.6}};
    // Each parameter is started twice and ended twice, and the entry forms only at the very last
    // end. The 0.7 set after the first end of parameter 1 still counts, because the group is open
    // until then, and the second starts, at 0.5 and 0.6, leave the first values before, 0.1 and
    // 0.2, in place.
    const std::vector<Ui_action> frames[] = {
        {Action_start{1}, Set_param{1, 0.5}, Action_start{2}},
        {Action_start{1}, Set_param{2, 0.6}, Action_end{1}, Set_param{1, 0.7}},
        {Action_start{2}, Action_end{2}, Action_end{2}, Action_end{1}},
    };
    for (int i = 0; i < 3; ++i)
        history.record_actions(frames[i], values[i]);
    EXPECT_FALSE(history.in_gesture());
    ASSERT_EQ(history.undo_stack().size(), 1u);
    const auto& entry = history.undo_stack()[0];
    ASSERT_EQ(entry.size(), 2u);
    EXPECT_EQ(entry[0].id, 1u);
    EXPECT_EQ(entry[0].before, 0.1);
    EXPECT_EQ(entry[0].after, 0.7);
    EXPECT_EQ(entry[1].id, 2u);
    EXPECT_EQ(entry[1].before, 0.2);
    EXPECT_EQ(entry[1].after, 0.6);
}

TEST(EditHistory, StartOfAnIdBeyondTheValuesDoesNotReadPastThem) {
    Edit_history history;
    const double values[] = {0.0};
    // Only id 0 has a value here. For id 7 the value before becomes NaN, and as that differs from
    // 0.3 the entry is still made.
    history.record_actions(gesture(7, 0.3), values);
    ASSERT_EQ(history.undo_stack().size(), 1u);
    EXPECT_TRUE(std::isnan(history.undo_stack()[0][0].before));
}

TEST(EditHistory, UndoAndRedoReplayAsGestures) {
    Edit_history history;
    const double values[] = {0.0, 0.2};
    history.record_actions(gesture(1, 0.7), values);

    Action_list list;
    history.run_request(list);
    EXPECT_TRUE(list.actions.empty()) << "nothing pending";

    history.request(Edit_history::Request::undo);
    history.run_request(list);
    // The replay is a full gesture of start, value and end. Undo sends the value before, 0.2, and
    // the redo further down sends the value after, 0.7, and puts the entry back on the undo stack.
    ASSERT_EQ(list.actions.size(), 3u);
    EXPECT_EQ(std::get<Action_start>(list.actions[0]).id, 1u);
    EXPECT_EQ(std::get<Set_param>(list.actions[1]).value, 0.2);
    EXPECT_EQ(std::get<Action_end>(list.actions[2]).id, 1u);
    EXPECT_TRUE(history.undo_stack().empty());

    list.clear();
    history.run_request(list);
    EXPECT_TRUE(list.actions.empty()) << "the request is cleared once run";

    history.request(Edit_history::Request::redo);
    history.run_request(list);
    ASSERT_EQ(list.actions.size(), 3u);
    EXPECT_EQ(std::get<Set_param>(list.actions[1]).value, 0.7);
    EXPECT_EQ(history.undo_stack().size(), 1u);
    EXPECT_TRUE(history.redo_stack().empty());

    list.clear();
    history.request(Edit_history::Request::redo);
    history.run_request(list);
    EXPECT_TRUE(list.actions.empty()) << "empty redo stack";
}

} // namespace
} // namespace moxa
