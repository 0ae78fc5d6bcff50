#pragma once
// Stored parameter values that a control puts back with one gesture (row 0: the defaults).
// [UI thread]

#include "core/ui_action.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace moxa {

class Value_rows {
public:
    explicit Value_rows(std::size_t row_count);

    /// Replaces the row with normalized values indexed by id; a row beyond the table is ignored.
    void set_row(std::size_t row, std::span<const double> values);
    std::optional<double> value(std::size_t row, std::uint32_t id) const;
    std::size_t row_count() const { return rows_.size(); }

private:
    std::vector<std::vector<std::optional<double>>> rows_;
};

inline constexpr std::size_t product_value_row_count = 256;

/// Pushes start, set and end for the stored value; does nothing when there is none.
void apply_value_row(const Value_rows* rows, std::size_t row, std::uint32_t id, const Edit_context& context);

} // namespace moxa
