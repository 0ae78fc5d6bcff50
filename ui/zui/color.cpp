/*
 * Converts colours between bytes and hue, saturation and lightness, so that hsl_shift can move the
 * lightness alone and convert back.
 */
#include "ui/zui/color.h"

#include <algorithm>
#include <cmath>

namespace zui {

namespace {

constexpr float one_third = 1.0f / 3.0f;
constexpr float one_sixth = 1.0f / 6.0f;
constexpr float two_thirds = 2.0f / 3.0f;

// Nothing is clamped, so the channel must already lie in [0, 1].
std::uint8_t to_byte(float channel) {
    return static_cast<std::uint8_t>(std::round(channel * 255.0f));
}

} // namespace

Hsl rgb_to_hsl(Color c) {
    const float r = c.r / 255.0f;
    const float g = c.g / 255.0f;
    const float b = c.b / 255.0f;
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    const float chroma = max - min;
    Hsl hsl;
    hsl.l = (max + min) / 2;
    // Greys keep hue and saturation 0; this also keeps black and white from dividing by zero
    // below.
    if (chroma != 0) {
        float h;
        if (max == r)
            h = (g - b) / chroma;
        else if (max == g)
            h = (b - r) / chroma + 2;
        else
            h = (r - g) / chroma + 4;
        h *= 60;
        // Red highest with blue above green gives a negative angle: (255, 0, 128) yields about
        // -30, stored as 330.
        if (h < 0)
            h += 360;
        hsl.h = h;
        hsl.s = chroma / (1 - std::fabs(2 * hsl.l - 1));
    }
    return hsl;
}

float hue_to_rgb(float p, float q, float t) {
    // The callers go a third of a turn either way, so one correction is enough.
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < one_sixth)
        return p + (q - p) * 6 * t;
    if (t < 0.5f)
        return q;
    if (t < two_thirds)
        return p + (q - p) * (two_thirds - t) * 6;
    return p;
}

Color hsl_to_rgb(Hsl hsl, std::uint8_t alpha) {
    if (hsl.s == 0) {
        const std::uint8_t v = to_byte(hsl.l);
        return {v, v, v, alpha};
    }
    // q is the highest channel and p the lowest; the hue places each channel between them.
    const float q = hsl.l < 0.5f ? hsl.l * (1 + hsl.s) : hsl.l + hsl.s - hsl.l * hsl.s;
    const float p = 2 * hsl.l - q;
    const float h = hsl.h / 360;
    return {to_byte(hue_to_rgb(p, q, h + one_third)), to_byte(hue_to_rgb(p, q, h)),
            to_byte(hue_to_rgb(p, q, h - one_third)), alpha};
}

Color hsl_shift(Color c, float dl) {
    Hsl hsl = rgb_to_hsl(c);
    hsl.l = std::clamp(hsl.l + dl, 0.0f, 1.0f);
    return hsl_to_rgb(hsl, c.a);
}

} // namespace zui
