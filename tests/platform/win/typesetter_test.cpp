// Text laid out by DirectWrite in the embedded fonts and drawn by Skia with the same faces.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "include/core/SkBitmap.h"
#include "include/core/SkCanvas.h"
#include "include/core/SkFontMetrics.h"
#include "include/core/SkFontTypes.h"
#include "include/core/SkPaint.h"
#include "include/core/SkString.h"
#include "include/core/SkTextBlob.h"
#include "platform/win/embedded_fonts.h"
#include "platform/win/typeface_registry.h"
#include "platform/win/typesetter.h"

namespace moxa {
namespace {

constexpr const char* sample = "Hamburgefonstiv 0123";

/// Every printable ASCII character: Nunito's upright and oblique files differ in only a few advances
/// (its M and its grave accent), which a short sample may not hold.
std::string printable_ascii() {
    std::string out;
    for (char c = ' '; c <= '~'; ++c)
        out += c;
    return out;
}

/// Draws a setting's glyphs as the widgets do and returns the pixels.
SkBitmap draw(const Typesetter::Setting& setting, const SkFont& font) {
    SkBitmap bitmap;
    bitmap.allocN32Pixels(400, 40);
    SkCanvas canvas(bitmap);
    canvas.clear(SK_ColorWHITE);
    SkTextBlobBuilder builder;
    const auto& run = builder.allocRunPos(font, int(setting.glyphs.size()));
    for (std::size_t i = 0; i < setting.glyphs.size(); ++i) {
        run.glyphs[i] = setting.glyphs[i].glyph_index;
        run.pos[2 * i] = SkScalar(setting.glyphs[i].x);
        run.pos[2 * i + 1] = SkScalar(setting.glyphs[i].y);
    }
    SkPaint ink;
    ink.setColor(SK_ColorBLACK);
    canvas.drawTextBlob(builder.make(), 4, 30, ink);
    return bitmap;
}

int dark_pixels(const SkBitmap& bitmap) {
    int count = 0;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            count += SkColorGetR(bitmap.getColor(x, y)) < 128;
    return count;
}

/// The advance of each printable letter set alone (so that no kerning enters), by DirectWrite ...
std::vector<double> letter_advances(const std::string& key, double size) {
    std::vector<double> out;
    for (const char c : printable_ascii())
        out.push_back(Typesetter::set(std::string(1, c), key, size).advance);
    return out;
}

/// ... and by the Skia face the widgets draw with, from its outlines' design metrics.
std::vector<double> letter_advances(SkFont font) {
    font.setLinearMetrics(true);
    font.setHinting(SkFontHinting::kNone);
    std::vector<double> out;
    for (const char c : printable_ascii()) {
        const SkGlyphID id = font.unicharToGlyph(SkUnichar(c));
        SkScalar width = 0;
        font.getWidths(&id, 1, &width);
        out.push_back(double(width));
    }
    return out;
}

TEST(Typesetter, EachKeyLaysOutAndDrawsItsOwnFace) {
    const auto fonts = embedded_fonts();
    ASSERT_EQ(fonts.size(), 12u);
    Typeface_registry registry(fonts);
    for (const Embedded_font& row : fonts) {
        SCOPED_TRACE(row.key);
        const Typesetter::Setting s = Typesetter::set(sample, row.key, 16);
        ASSERT_EQ(s.glyphs.size(), std::string(sample).size());
        EXPECT_GT(s.advance, 0);
        EXPECT_GT(s.ascent, 0);
        EXPECT_GT(s.descent, 0);

        // Skia draws the very glyphs DirectWrite chose: the same ids name the same characters.
        const std::optional<SkFont> font = registry.make_font(row.key, 16, 1.0);
        ASSERT_TRUE(font.has_value());
        SkString family;
        font->getTypeface()->getFamilyName(&family);
        EXPECT_STREQ(family.c_str(), row.family);
        EXPECT_EQ(font->getTypeface()->isItalic(), row.oblique);
        EXPECT_EQ(font->getTypeface()->fontStyle().weight(), row.weight);
        SkGlyphID ids[32] = {};
        const int count = font->textToGlyphs(sample, std::strlen(sample), SkTextEncoding::kUTF8, ids, 32);
        ASSERT_EQ(count, int(s.glyphs.size()));
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(ids[i], s.glyphs[std::size_t(i)].glyph_index) << "glyph " << i;
        // ... and places them by that file's own advances, as DirectWrite laid them out in the row's file
        // and not in another one of the family (an oblique key in the upright file) or in a face it made up.
        const std::vector<double> dw = letter_advances(row.key, 16);
        const std::vector<double> skia = letter_advances(*font);
        for (std::size_t i = 0; i < dw.size(); ++i)
            EXPECT_NEAR(dw[i], skia[i], 1e-3) << "letter '" << printable_ascii()[i] << "'";
        EXPECT_GT(dark_pixels(draw(s, *font)), 40);
    }
}

TEST(Typesetter, UnknownKeyGivesNothing) {
    const Typesetter::Setting s = Typesetter::set(sample, "Helvetica", 16);
    EXPECT_TRUE(s.glyphs.empty());
    EXPECT_EQ(s.advance, 0);
    EXPECT_EQ(s.ascent, 0);
    EXPECT_EQ(s.descent, 0);
    EXPECT_EQ(s.line_gap, 0);
    EXPECT_FALSE(Typeface_registry(embedded_fonts()).make_font("Helvetica", 16, 1).has_value());
}

TEST(Typesetter, EmptyTextHasTheFontsMetricsAndNoGlyphs) {
    const Typesetter::Setting empty = Typesetter::set("", "HostGrotesk_Regular", 20);
    const Typesetter::Setting text = Typesetter::set("x", "HostGrotesk_Regular", 20);
    EXPECT_TRUE(empty.glyphs.empty());
    EXPECT_EQ(empty.advance, 0);
    EXPECT_GT(empty.ascent, 0);
    EXPECT_EQ(empty.ascent, text.ascent);
    EXPECT_EQ(empty.descent, text.descent);
    EXPECT_EQ(empty.line_gap, text.line_gap);
}

TEST(Typesetter, DoubleTheSizeDoublesAdvanceAndMetrics) {
    const Typesetter::Setting small = Typesetter::set(sample, "SourceCodePro_Medium", 12);
    const Typesetter::Setting large = Typesetter::set(sample, "SourceCodePro_Medium", 24);
    EXPECT_NEAR(large.advance, 2 * small.advance, 1e-3);
    EXPECT_NEAR(large.ascent, 2 * small.ascent, 1e-6);
    EXPECT_NEAR(large.descent, 2 * small.descent, 1e-6);
    EXPECT_NEAR(large.glyphs.back().x, 2 * small.glyphs.back().x, 1e-3);
}

TEST(Typesetter, EveryRowNamesItsOwnFaceOfTheFamily) {
    // Each file declares its row's family, weight and slant (checked above, as DirectWrite reads them
    // for Skia); with no two rows alike, DirectWrite's match for a key can only be the row's own file,
    // and an oblique key the italic file rather than a slanted upright one.
    const auto fonts = embedded_fonts();
    for (std::size_t i = 0; i < fonts.size(); ++i)
        for (std::size_t j = i + 1; j < fonts.size(); ++j)
            EXPECT_FALSE(std::string(fonts[i].family) == fonts[j].family &&
                         fonts[i].weight == fonts[j].weight && fonts[i].oblique == fonts[j].oblique)
                << fonts[i].key << " and " << fonts[j].key;
}

TEST(Typesetter, KernedPairIsPlacedCloserThanItsLettersApart) {
    const Typesetter::Setting pair = Typesetter::set("AV", "HostGrotesk_Regular", 40);
    const double apart = Typesetter::set("A", "HostGrotesk_Regular", 40).advance;
    ASSERT_EQ(pair.glyphs.size(), 2u);
    EXPECT_LT(pair.glyphs[1].x, apart);
    EXPECT_NEAR(pair.glyphs[1].x, pair.advance - Typesetter::set("V", "HostGrotesk_Regular", 40).advance,
                1e-4);
}

} // namespace
} // namespace moxa
