#pragma once
// Class ids, parameter ids and chunk codes of the VST3 module.

#include "core/product.h"

#include <array>
#include <cstdint>

namespace moxa {

/// The sixteen bytes of a class id in the COM-compatible order that hosts on Windows expect, on every
/// platform: the first value little-endian, the second as two little-endian halves, the others big-endian.
constexpr std::array<char, 16> class_id_bytes(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                              std::uint32_t d) {
    auto byte = [](std::uint32_t v, int shift) { return static_cast<char>((v >> shift) & 0xFF); };
    return {byte(a, 0),  byte(a, 8),  byte(a, 16), byte(a, 24), byte(b, 16), byte(b, 24),
            byte(b, 0),  byte(b, 8),  byte(c, 24), byte(c, 16), byte(c, 8),  byte(c, 0),
            byte(d, 24), byte(d, 16), byte(d, 8),  byte(d, 0)};
}

/// The three codes that open both state chunks.
inline constexpr std::array<std::uint32_t, 3> chunk_codes = {product::framework_code, product::maker_code,
                                                             product::product_code};

inline constexpr auto processor_class_id = class_id_bytes(
    product::framework_code, product::maker_code, product::product_code, product::processor_class_code);
inline constexpr auto controller_class_id = class_id_bytes(
    product::framework_code, product::maker_code, product::product_code, product::controller_class_code);

/// Host-side parameters beside the product's own, which run from id 0.
enum class Vst3_param : std::uint32_t {
    meter = 0x40000000,   ///< + meter index; output, normalized over the meter's range
    latency = 0x60000000, ///< output; each announcement is a new value
    bypass = 0x60000001,
};

constexpr std::uint32_t meter_param(std::uint32_t index) {
    return static_cast<std::uint32_t>(Vst3_param::meter) + index;
}

} // namespace moxa
