/*
 * Exercises the route from an edit to its listeners: push_action appends to the Action_list that
 * an Edit_context points at, notify hands the gathered actions and a span of values to the
 * listeners, and clear empties the actions but leaves the listeners registered. A context without
 * a list makes the pushes do nothing. The Value_rows tests feed the same list from a table of
 * stored values, where applying one value becomes a start, set and end for one parameter.
 */
#include "core/product_params.h"
#include "core/ui_action.h"
#include "core/value_rows.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace moxa {
namespace {

TEST(UiActions, PushWithoutAnActionListDoesNothing) {
    const Edit_context none{};
    EXPECT_NO_THROW(push_action(none, Set_param{1, 0.5}));
    EXPECT_NO_THROW(push_action(none, Request_resize{400, 300}));
    EXPECT_NO_THROW(clear_action_listeners(none));
    // A stored value, so that the row pushes its gesture into the missing list.
    Value_rows rows(product_value_row_count);
    const double values[] = {1.0};
    rows.set_row(0, values);
    EXPECT_NO_THROW(apply_value_row(&rows, 0, 0, none));
}

TEST(UiActions, PushAppendsInOrderAndClearEmptiesOnlyTheActions) {
    Action_list list;
    int calls = 0;
    // The listener counts both actions because notify runs before clear; the order has to be push,
    // notify, clear.
    list.listeners.push_back([&](std::span<const Ui_action> actions, std::span<const double> values) {
        ++calls;
        EXPECT_EQ(actions.size(), 2u);
        EXPECT_EQ(values.size(), 5u);
    });
    const Edit_context context{.actions = &list};
    push_action(context, Action_start{3});
    push_action(context, Request_resize{400, 300});
    ASSERT_EQ(list.actions.size(), 2u);
    EXPECT_EQ(std::get<Action_start>(list.actions[0]).id, 3u);
    EXPECT_EQ(std::get<Request_resize>(list.actions[1]).height, 300);
    const double values[5] = {};
    list.notify(values);
    EXPECT_EQ(calls, 1);
    list.clear();
    EXPECT_TRUE(list.actions.empty());
    EXPECT_EQ(list.listeners.size(), 1u);
    clear_action_listeners(context);
    EXPECT_TRUE(list.listeners.empty());
}

TEST(UiActions, NotifyWithAnEmptyListenerSlotThrows) {
    Action_list list;
    // emplace_back() adds an empty std::function. notify calls it without a check, so whoever
    // fills the list must not leave a blank slot.
    list.listeners.emplace_back();
    EXPECT_THROW(list.notify({}), std::bad_function_call);
}

TEST(ValueRows, AppliesTheStoredValueAsOneGesture) {
    Value_rows rows(product_value_row_count);
    std::vector<double> defaults;
    for (std::uint32_t id = 0; id < product_param_count; ++id)
        defaults.push_back(param_default(Value_space::normalized, id));
    // The row is filled in id order, so a value's position is its parameter id: drive is id 3 and
    // finds its default, 0.0 on the normalized scale, at index 3.
    rows.set_row(0, defaults);

    Action_list list;
    const Edit_context context{.actions = &list};
    apply_value_row(&rows, 0, static_cast<std::uint32_t>(Product_param::drive), context);
    ASSERT_EQ(list.actions.size(), 3u);
    EXPECT_EQ(std::get<Action_start>(list.actions[0]).id, 3u);
    EXPECT_EQ(std::get<Set_param>(list.actions[1]).id, 3u);
    EXPECT_EQ(std::get<Set_param>(list.actions[1]).value, 0.0);
    EXPECT_EQ(std::get<Action_end>(list.actions[2]).id, 3u);
}

TEST(ValueRows, MissingRowsAndValuesDoNothing) {
    Value_rows rows(product_value_row_count);
    const double values[] = {1.0, 0.0};
    rows.set_row(0, values);
    // A write past the table is dropped, not stored, which is why value(256, 0) gives nullopt
    // below.
    rows.set_row(256, values);
    Action_list list;
    const Edit_context context{.actions = &list};
    apply_value_row(&rows, 1, 0, context);   // empty row
    apply_value_row(&rows, 0, 2, context);   // id beyond the row
    apply_value_row(&rows, 256, 0, context); // row beyond the table
    EXPECT_TRUE(list.actions.empty());
    EXPECT_EQ(rows.value(256, 0), std::nullopt);
}

} // namespace
} // namespace moxa
