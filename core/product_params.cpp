/*
 * Describes each parameter once, in a tree built during static initialization; the flat list is
 * derived from that tree and the id-sorted list from the flat one, so an edit to the tree reaches
 * both. Static initializers in other translation units must not read these tables, because their
 * order relative to this one is unspecified.
 */
#include "core/product_params.h"

namespace moxa {

// A new parameter takes the next id, 5, and needs a matching `Product_param` entry and a raised
// `product_param_count`; a gap would make ids and positions in `params_by_id` disagree.
Param_node make_product_params() {
    const auto percent = [](std::uint32_t id, const char* key, const char* name) {
        return Param_node{Param_spec{
            .id = id,
            .key = key,
            .name = name,
            .short_name = name,
            .kind = Real_range{.min = 0.0, .default_value = 0.0, .max = 100.0, .unit = Param_unit::percent},
        }};
    };
    return Param_node{Param_group{
        .name = "",
        .children =
            {
                Param_node{Param_spec{.id = 0,
                                      .key = "enabled",
                                      .name = "Enabled",
                                      .short_name = "Enabled",
                                      .kind = Toggle{.default_value = true}}},
                percent(1, "slam", "Slam"),
                percent(2, "noise", "Noise"),
                Param_node{Param_spec{
                    .id = 3,
                    .key = "drive",
                    .name = "Drive",
                    .short_name = "Drive",
                    .kind =
                        Real_range{
                            .min = 0.0, .default_value = 0.0, .max = 36.0, .unit = Param_unit::decibel},
                }},
                Param_node{Param_spec{
                    .id = 4,
                    .key = "grade",
                    .name = "Grade",
                    .short_name = "Grade",
                    .kind = Choice_list{.choices = {"Hifi", "Lo-1", "Lo-2", "Dirt"}, .default_value = 0}}},
            },
    }};
}

// One translation unit, so these run in this order at load: each reads the one before it.
namespace {
const Param_node product_tree = make_product_params();
}

const Param_node& param_tree() {
    return product_tree;
}

const std::vector<Param_spec> param_list = flatten_params(product_tree);
const std::vector<Param_spec> params_by_id = sort_params_by_id(param_list);
// Each entry's position equals its `index` and its `Product_meter` value: input peak first, then
// output peak.
const std::vector<Meter_spec> meter_specs = {
    {.index = 0, .min = 0.0, .max = 1000.0, .kind = Meter_kind::peak},
    {.index = 1, .min = 0.0, .max = 1000.0, .kind = Meter_kind::peak},
};

// Index 3 finds drive only because the ids run from 0 to 4 without a gap.
double param_default(Value_space space, std::uint32_t index) {
    return default_in(space, params_by_id[index]);
}

} // namespace moxa
