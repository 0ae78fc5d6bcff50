#include "core/param_spec.h"

#include "core/param_values.h"

#include <algorithm>
#include <type_traits>

namespace moxa {

namespace {

void append_leaves(const Param_node& node, std::vector<Param_spec>& out) {
    if (const auto* spec = std::get_if<Param_spec>(&node.item)) {
        out.push_back(*spec);
        return;
    }
    for (const Param_node& child : std::get<Param_group>(node.item).children)
        append_leaves(child, out);
}

} // namespace

std::vector<Param_spec> flatten_params(const Param_node& tree) {
    std::vector<Param_spec> out;
    append_leaves(tree, out);
    return out;
}

std::vector<Param_spec> sort_params_by_id(std::vector<Param_spec> params) {
    // Ids are unique, so no two specs compare equal.
    std::sort(params.begin(), params.end(),
              [](const Param_spec& a, const Param_spec& b) { return a.id < b.id; });
    return params;
}

double plain_default(const Param_spec& spec) {
    return std::visit(
        [](const auto& kind) -> double {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, Toggle>)
                return kind.default_value ? 1.0 : 0.0;
            else
                return static_cast<double>(kind.default_value);
        },
        spec.kind);
}

double default_normalized(const Param_spec& spec) {
    if (const auto* toggle = std::get_if<Toggle>(&spec.kind))
        return toggle->default_value ? 1.0 : 0.0;
    return to_normalized(plain_default(spec), spec.kind);
}

double control_default(const Param_spec& spec) {
    if (std::holds_alternative<Real_range>(spec.kind))
        return default_normalized(spec);
    return plain_default(spec);
}

double default_in(Value_space space, const Param_spec& spec) {
    switch (space) {
    case Value_space::control:
        return control_default(spec);
    case Value_space::normalized:
        return default_normalized(spec);
    default:
        return plain_default(spec);
    }
}

} // namespace moxa
