/*
 * Keeps rows of optional values and replays one as a complete gesture; the lookup runs first, so a
 * missing value pushes no part of it.
 */
#include "core/value_rows.h"

namespace moxa {

Value_rows::Value_rows(std::size_t row_count) : rows_(row_count) {}

void Value_rows::set_row(std::size_t row, std::span<const double> values) {
    if (row >= rows_.size())
        return;
    // This also sets the row's length: after three values only ids 0 to 2 have one.
    rows_[row].assign(values.begin(), values.end());
}

std::optional<double> Value_rows::value(std::size_t row, std::uint32_t id) const {
    if (row >= rows_.size() || id >= rows_[row].size())
        return std::nullopt;
    return rows_[row][id];
}

void apply_value_row(const Value_rows* rows, std::size_t row, std::uint32_t id, const Edit_context& context) {
    if (rows == nullptr)
        return;
    const std::optional<double> stored = rows->value(row, id);
    if (!stored)
        return;
    push_action(context, Action_start{id});
    push_action(context, Set_param{id, *stored});
    push_action(context, Action_end{id});
}

} // namespace moxa
