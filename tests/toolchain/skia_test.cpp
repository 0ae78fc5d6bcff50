// Skia as built for Windows: drawing into a raster surface, DirectWrite text, image filters and the
// SVG reader all link and give the pixels they should under Wine.
#include <gtest/gtest.h>

#include "include/core/SkCanvas.h"
#include "include/core/SkColorFilter.h"
#include "include/core/SkData.h"
#include "include/core/SkFont.h"
#include "include/core/SkFontMgr.h"
#include "include/core/SkPath.h"
#include "include/core/SkStream.h"
#include "include/core/SkSurface.h"
#include "include/core/SkTypeface.h"
#include "include/effects/SkImageFilters.h"
#include "include/ports/SkTypeface_win.h"
#include "modules/svg/include/SkSVGDOM.h"

#include <cstring>

namespace {

constexpr int width = 160;
constexpr int height = 120;

sk_sp<SkSurface> white_surface() {
    auto surface = SkSurface::MakeRaster(SkImageInfo::MakeN32Premul(width, height));
    surface->getCanvas()->clear(SK_ColorWHITE);
    return surface;
}

SkColor pixel(SkSurface& surface, int x, int y) {
    SkPixmap pixmap;
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
    EXPECT_TRUE(surface.peekPixels(&pixmap));
    return pixmap.getColor(x, y);
}

// The right and bottom edges of the area are left out. The red channel alone tells ink from
// ground, as the text measured with this is black on white.
int dark_pixels(SkSurface& surface, SkIRect area) {
    int count = 0;
    for (int y = area.top(); y < area.bottom(); ++y)
        for (int x = area.left(); x < area.right(); ++x)
            count += SkColorGetR(pixel(surface, x, y)) < 128 ? 1 : 0;
    return count;
}

} // namespace

TEST(Skia, FillsAPathOnARasterSurface) {
    auto surface = white_surface();
    SkPath triangle;
    // The slanted side runs along x + y = 120: (30, 30) lies well inside, (100, 100) beyond it and
    // (5, 5) outside the corner, clear of the antialiased edges.
    triangle.moveTo(10, 10).lineTo(110, 10).lineTo(10, 110).close();
    SkPaint red;
    red.setColor(SK_ColorRED);
    red.setAntiAlias(true);
    surface->getCanvas()->drawPath(triangle, red);

    EXPECT_EQ(pixel(*surface, 30, 30), SK_ColorRED);
    EXPECT_EQ(pixel(*surface, 100, 100), SK_ColorWHITE);
    EXPECT_EQ(pixel(*surface, 5, 5), SK_ColorWHITE);
}

TEST(Skia, DrawsTextWithADirectWriteTypeface) {
    auto font_manager = SkFontMgr_New_DirectWrite();
    ASSERT_NE(font_manager, nullptr);
    // The typeface comes from a file, so the result does not depend on the fonts installed.
    auto data = SkData::MakeFromFileName(PELMOT_TEST_FONT);
    ASSERT_NE(data, nullptr) << PELMOT_TEST_FONT;
    auto typeface = font_manager->makeFromData(data);
    ASSERT_NE(typeface, nullptr);
    SkString family;
    typeface->getFamilyName(&family);
    EXPECT_STREQ(family.c_str(), "Host Grotesk");

    auto surface = white_surface();
    SkFont font(typeface, 40);
    SkPaint black;
    black.setAntiAlias(true);
    const char text[] = "Hg";
    EXPECT_GT(font.measureText(text, std::strlen(text), SkTextEncoding::kUTF8), 30);
    surface->getCanvas()->drawString(text, 20, 70, font, black);

    // The glyphs leave ink around the baseline and nothing far from it.
    EXPECT_GT(dark_pixels(*surface, SkIRect::MakeLTRB(20, 30, 90, 80)), 150);
    // The strip below y = 90 and the columns from x = 110, which stop at y = 90, do not overlap,
    // so no pixel is counted twice.
    EXPECT_EQ(dark_pixels(*surface, SkIRect::MakeLTRB(0, 90, width, height)) +
                  dark_pixels(*surface, SkIRect::MakeLTRB(110, 0, width, 90)),
              0);
}

TEST(Skia, CastsADropShadowBesideTheShape) {
    auto surface = white_surface();
    SkPaint blue;
    blue.setColor(SK_ColorBLUE);
    // The offset of 12 puts the shadow at 32 to 92 on both axes, and the blur has a sigma of 3.
    blue.setImageFilter(SkImageFilters::DropShadow(12, 12, 3, 3, SK_ColorBLACK, nullptr));
    surface->getCanvas()->drawRect(SkRect::MakeLTRB(20, 20, 80, 80), blue);

    EXPECT_EQ(pixel(*surface, 50, 50), SK_ColorBLUE);
    // The point is 6 pixels, or two sigmas, inside the shadow's edge at 92, so it is nearly black.
    // Equal red and blue show that none of the rectangle's blue is mixed in.
    const SkColor shadow = pixel(*surface, 86, 86); // below and right of the rectangle, inside the offset
    EXPECT_LT(SkColorGetR(shadow), 60);
    EXPECT_EQ(SkColorGetR(shadow), SkColorGetB(shadow));
    EXPECT_EQ(pixel(*surface, 140, 20), SK_ColorWHITE);
}

TEST(Skia, TintsAnSvgIconWithAColourFilter) {
    const char icon[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">
        <circle cx="12" cy="12" r="8" fill="#000000"/></svg>)";
    SkMemoryStream stream(icon, std::strlen(icon));
    auto dom = SkSVGDOM::MakeFromStream(stream);
    ASSERT_NE(dom, nullptr);

    auto surface = white_surface();
    SkCanvas* canvas = surface->getCanvas();
    SkPaint tint;
    // kSrcIn keeps the alpha of what was drawn and replaces its colour, so the black circle turns
    // green and the empty parts stay clear.
    tint.setColorFilter(SkColorFilters::Blend(SK_ColorGREEN, SkBlendMode::kSrcIn));
    // The filter acts on the finished layer when restore() puts it on the surface; the scale set
    // below is undone by the same restore().
    canvas->saveLayer(nullptr, &tint);
    canvas->scale(4, 4); // 24 units become 96 pixels
    dom->setContainerSize(SkSize::Make(24, 24));
    dom->render(canvas);
    canvas->restore();

    // The circle's centre at 12 units lands on pixel 48, with a radius of 32 pixels; (4, 4) is in
    // the icon's empty corner and x = 130 lies beyond its 96 pixels.
    EXPECT_EQ(pixel(*surface, 48, 48), SK_ColorGREEN);
    EXPECT_EQ(pixel(*surface, 4, 4), SK_ColorWHITE);
    EXPECT_EQ(pixel(*surface, 130, 48), SK_ColorWHITE);
}
