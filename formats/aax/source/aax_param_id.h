#pragma once
// The host-visible identifiers of the product's parameters: "0x" and eight lower-case hexadecimal digits.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/param_spec.h"

namespace moxa {

/// 3 gives "0x00000003", 255 gives "0x000000ff".
std::string aax_param_id(std::uint32_t id);

/// The id an identifier names: "0x", then one or more hexadecimal digits (either case) and nothing else,
/// whose value fits in 32 bits. Null or any other text gives nothing.
std::optional<std::uint32_t> parse_aax_param_id(const char* identifier);

/// The identifiers of the tree's leaves in depth-first order.
std::vector<std::string> collect_param_ids(const Param_node& tree);
void append_param_ids(const Param_node& node, std::vector<std::string>& ids);

/// Walks the tree gathering every leaf's id; reports nothing (the product's ids are unique).
bool check_unique_param_ids(const Param_node& tree);

/// The unit text of the host's display.
std::string unit_suffix(Param_unit unit);

} // namespace moxa
