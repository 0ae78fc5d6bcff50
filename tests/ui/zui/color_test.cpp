/*
 * Checks the colour conversions on fixed samples: the round trip through HSL, the lightness shift
 * with its limits, and the packing for Skia.
 */
#include "ui/zui/color.h"

#include <gtest/gtest.h>

namespace zui {
namespace {

TEST(Hsl, RoundTripKeepsColours) {
    for (Color c : {Color{0xeb, 0xea, 0xe5, 0xff}, Color{0x18, 0x16, 0x1b, 0x40},
                    Color{0xd6, 0x29, 0x38, 0xff}, Color{0, 0, 255, 0xff}, Color{12, 200, 90, 0xff}}) {
        // Alpha travels beside the Hsl value, so it has to be handed back in for the whole colour
        // to compare equal.
        const Color back = hsl_to_rgb(rgb_to_hsl(c), c.a);
        EXPECT_EQ(back, c) << int(c.r) << ' ' << int(c.g) << ' ' << int(c.b);
    }
}

TEST(Hsl, ShiftOfAGreyChangesOnlyTheLightness) {
    const Color shifted = hsl_shift({100, 100, 100, 77}, 0.12f);
    EXPECT_EQ(shifted.r, shifted.g);
    EXPECT_EQ(shifted.g, shifted.b);
    EXPECT_EQ(shifted.r, 131); // (100 / 255 + 0.12) * 255, rounded
    EXPECT_EQ(shifted.a, 77);
}

TEST(Hsl, LightnessStaysWithinItsRange) {
    EXPECT_EQ(hsl_shift({255, 255, 255, 255}, 0.12f), (Color{255, 255, 255, 255}));
    // Lightness here is (240 + 20) / 2 / 255, about 0.51, so adding 0.5 passes 1 and ends at
    // white.
    EXPECT_EQ(hsl_shift({240, 20, 20, 255}, 0.5f), (Color{255, 255, 255, 255}));
    EXPECT_EQ(hsl_shift({10, 10, 10, 255}, -0.5f), (Color{0, 0, 0, 255}));
}

TEST(Hsl, ShiftKeepsHueAndSaturation) {
    const Color accent{0xd6, 0x29, 0x38, 0xff};
    const Hsl before = rgb_to_hsl(accent);
    const Hsl after = rgb_to_hsl(hsl_shift(accent, 0.12f));
    EXPECT_NEAR(after.h, before.h, 1.0f);
    EXPECT_NEAR(after.s, before.s, 0.02f);
    // One 8-bit step is about 0.0039, so the tolerance leaves room for rounding to bytes.
    EXPECT_NEAR(after.l, before.l + 0.12f, 0.004f);
}

TEST(Color, SkiaColourHasAlphaOnTop) {
    EXPECT_EQ(to_sk_color({0x11, 0x22, 0x33, 0x44}), 0x44112233u);
}

} // namespace
} // namespace zui
