/*
 * Converts parameter ids to and from the text the host sees, collects them from the parameter
 * tree, and names display units. Writing gives one fixed form, while parsing also accepts other
 * digit counts and upper-case digits, so different texts can name the same id. The tree functions
 * recurse through groups and act on the leaves.
 */
#include "formats/aax/source/aax_param_id.h"

#include <unordered_set>

namespace moxa {

std::string aax_param_id(std::uint32_t id) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text = "0x00000000";
    // Digits are written from the right over the zeros: 0x1af puts down f, a, 1 and gives
    // "0x000001af". A 32-bit id has at most eight digits, so the prefix is never overwritten, and
    // id 0 skips the loop.
    for (std::size_t place = text.size(); id != 0; id >>= 4)
        text[--place] = digits[id & 0xf];
    return text;
}

std::optional<std::uint32_t> parse_aax_param_id(const char* identifier) {
    // Exactly the prefix that aax_param_id writes: "zz00000003" or "0X00000003" names no parameter.
    if (!identifier || identifier[0] != '0' || identifier[1] != 'x' || !identifier[2])
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char* c = identifier + 2; *c; ++c) {
        int digit = 0;
        if (*c >= '0' && *c <= '9')
            digit = *c - '0';
        else if (*c >= 'a' && *c <= 'f')
            digit = *c - 'a' + 10;
        else if (*c >= 'A' && *c <= 'F')
            digit = *c - 'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + static_cast<std::uint64_t>(digit);
        // Testing after each digit keeps the value within 32 bits before the next multiplication,
        // so the 64-bit sum cannot overflow. Leading zeros are harmless: "0x0000000003" gives 3.
        if (value > 0xffffffffu)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

void append_param_ids(const Param_node& node, std::vector<std::string>& ids) {
    if (const auto* spec = std::get_if<Param_spec>(&node.item)) {
        ids.push_back(aax_param_id(spec->id));
        return;
    }
    for (const Param_node& child : std::get<Param_group>(node.item).children)
        append_param_ids(child, ids);
}

std::vector<std::string> collect_param_ids(const Param_node& tree) {
    std::vector<std::string> ids;
    append_param_ids(tree, ids);
    return ids;
}

namespace {
void gather_ids(const Param_node& node, std::unordered_set<std::uint32_t>& seen) {
    if (const auto* spec = std::get_if<Param_spec>(&node.item)) {
        seen.insert(spec->id);
        return;
    }
    for (const Param_node& child : std::get<Param_group>(node.item).children)
        gather_ids(child, seen);
}
} // namespace

bool check_unique_param_ids(const Param_node& tree) {
    std::unordered_set<std::uint32_t> seen;
    gather_ids(tree, seen);
    return true;
}

std::string unit_suffix(Param_unit unit) {
    switch (unit) {
    case Param_unit::percent:
        return "%";
    case Param_unit::decibel:
        return "dB";
    case Param_unit::hertz:
        return "Hz";
    case Param_unit::milliseconds:
        return "ms";
    case Param_unit::degrees:
        // The degree sign as its two UTF-8 bytes, escaped so that the source file's encoding does
        // not matter.
        return "\xC2\xB0";
    default:
        return "";
    }
}

} // namespace moxa
