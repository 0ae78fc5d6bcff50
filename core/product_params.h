#pragma once
// The product's parameter and meter tables, built once at load and read-only afterwards, so that every
// thread reads them without locks.

#include "core/meter_spec.h"
#include "core/param_spec.h"

#include <cstdint>
#include <vector>

namespace moxa {

/// The product's parameter ids; each is also the parameter's index into `params_by_id`.
enum class Product_param : std::uint32_t { enabled = 0, slam = 1, noise = 2, drive = 3, grade = 4 };
inline constexpr std::uint32_t product_param_count = 5;

/// The meters the engine writes.
enum class Product_meter : std::uint32_t { input_peak = 0, output_peak = 1 };
inline constexpr std::uint32_t product_meter_count = 2;

/// The product's tree: one unnamed root group holding the five parameters in id order.
Param_node make_product_params();

/// [any thread]
const Param_node& param_tree();
/// [any thread] The leaves of the tree in tree order; hosts see the parameters in this order.
extern const std::vector<Param_spec> param_list;
/// [any thread] `param_list` sorted by id; ids run from 0 without gaps, so an id is an index here.
extern const std::vector<Param_spec> params_by_id;
/// [any thread]
extern const std::vector<Meter_spec> meter_specs;

/// [any thread] The default of the parameter at `index` of `params_by_id` (no bounds test).
double param_default(Value_space space, std::uint32_t index);

} // namespace moxa
