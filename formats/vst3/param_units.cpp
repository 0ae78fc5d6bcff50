/*
 * Flattens the parameter tree into the host's unit list with one depth-first walk, and derives
 * step counts from parameter kinds.
 */
#include "formats/vst3/param_units.h"

#include "core/param_values.h"

#include <algorithm>
#include <limits>
#include <type_traits>
#include <variant>

namespace moxa {

namespace {

// `unit` is passed by value, so a group's new unit applies to its own subtree and not to its
// siblings.
void walk(const Param_node& node, std::int32_t unit, Param_units& out) {
    if (const auto* spec = std::get_if<Param_spec>(&node.item)) {
        out.param_unit[spec->id] = unit;
        return;
    }
    const auto& group = std::get<Param_group>(node.item);
    // A group without a name makes no unit; its children join the nearest named group above it.
    if (group.name && *group.name) {
        // Ids follow list positions, the first entry being 1, because 0 stands for the top level.
        const auto id = static_cast<std::int32_t>(out.units.size()) + 1;
        out.units.push_back({id, unit, group.name});
        unit = id;
    }
    for (const auto& child : group.children)
        walk(child, unit, out);
}

} // namespace

Param_units collect_units(const Param_node& tree) {
    Param_units out;
    walk(tree, 0, out);
    return out;
}

std::int32_t step_count(const Param_kind& kind) {
    return std::visit(
        [](const auto& k) -> std::int32_t {
            using K = std::decay_t<decltype(k)>;
            using Limits = std::numeric_limits<std::int32_t>;
            // Counts steps, not values: four choices give 3. The integer span is clamped in 64
            // bits before it is narrowed.
            if constexpr (std::is_same_v<K, Toggle>)
                return 1;
            else if constexpr (std::is_same_v<K, Choice_list>)
                return static_cast<std::int32_t>(k.choices.size()) - 1;
            else if constexpr (std::is_same_v<K, Int_range>)
                return static_cast<std::int32_t>(
                    std::clamp<std::int64_t>(int_span(k), Limits::min(), Limits::max()));
            else
                return 0;
        },
        kind);
}

} // namespace moxa
