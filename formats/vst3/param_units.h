#pragma once
// The host's units, where every named group of the parameter tree is one, and the host's step counts.

#include "core/param_spec.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace moxa {

struct Param_unit_info {
    std::int32_t id = 0;     ///< from 1, in the order the walk meets named groups
    std::int32_t parent = 0; ///< the nearest enclosing named group's unit, 0 at the top
    const char* name = "";
};

struct Param_units {
    std::vector<Param_unit_info> units;
    /// The unit of each parameter's nearest enclosing named group, 0 when there is none.
    std::unordered_map<std::uint32_t, std::int32_t> param_unit;

    std::int32_t unit_of(std::uint32_t param_id) const {
        const auto it = param_unit.find(param_id);
        return it == param_unit.end() ? 0 : it->second;
    }
};

Param_units collect_units(const Param_node& tree);

/// The host's step count of a parameter: the number of steps between its values, 0 for a continuous
/// one. An integer range wider than the host's 32-bit count tops out at the largest count.
std::int32_t step_count(const Param_kind& kind);

} // namespace moxa
