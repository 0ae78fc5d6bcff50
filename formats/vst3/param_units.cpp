#include "formats/vst3/param_units.h"

#include <variant>

namespace moxa {

namespace {

void walk(const Param_node& node, std::int32_t unit, Param_units& out) {
    if (const auto* spec = std::get_if<Param_spec>(&node.item)) {
        out.param_unit[spec->id] = unit;
        return;
    }
    const auto& group = std::get<Param_group>(node.item);
    if (group.name && *group.name) {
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

} // namespace moxa
