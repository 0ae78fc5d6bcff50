#pragma once
// The font files compiled into the module, keyed by the names the widgets use.

#include <cstddef>
#include <cstdint>
#include <span>

namespace moxa {

struct Embedded_font {
    const char* key;     ///< UTF-8.
    const char* family;  ///< What the file really is, as DirectWrite names it.
    std::int32_t weight; ///< OpenType weight class.
    bool oblique;
    const unsigned char* data; ///< Lives as long as the module.
    std::size_t size;
};

/// The twelve rows, in their fixed order.
std::span<const Embedded_font> embedded_fonts();

} // namespace moxa
