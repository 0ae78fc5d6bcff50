#pragma once

#include <cstdint>

namespace zui {

/// Four bytes in the order r, g, b, a.
struct Color {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0xff;
};

constexpr bool operator==(const Color& a, const Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

/// The Skia colour (alpha in the top byte, then red, green, blue).
constexpr std::uint32_t to_sk_color(Color c) {
    return std::uint32_t{c.a} << 24 | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | std::uint32_t{c.b};
}

constexpr Color with_alpha(Color c, std::uint8_t alpha) {
    c.a = alpha;
    return c;
}

/// Hue in degrees [0, 360), saturation and lightness in [0, 1].
struct Hsl {
    float h = 0;
    float s = 0;
    float l = 0;
};

Hsl rgb_to_hsl(Color c);
/// Channels rounded to the nearest byte, halves away from zero.
Color hsl_to_rgb(Hsl hsl, std::uint8_t alpha);
float hue_to_rgb(float p, float q, float t);

/// The colour with its lightness moved by dl, kept within [0, 1]; alpha unchanged.
/// Every hover highlight lightens the panel colour with it.
Color hsl_shift(Color c, float dl);

} // namespace zui
