#pragma once
// One line of text laid out in an embedded font.

#include <cstdint>
#include <string>
#include <vector>

namespace moxa {

struct Placed_glyph {
    std::uint16_t glyph_index = 0;
    double x = 0; ///< Pen position along the baseline from the start of the line.
    double y = 0; ///< Offset from the baseline; negative is up.
};

class Typesetter {
public:
    /// In the units of the requested size. Empty (no glyphs, zeros) for an unknown key.
    struct Setting {
        std::vector<Placed_glyph> glyphs;
        double ascent = 0;
        double descent = 0;
        double line_gap = 0;
        double advance = 0;
    };

    /// [UI thread] Never wraps. Draw the glyphs with Typeface_registry::make_font at the same size.
    static Setting set(const std::string& text, const std::string& key, double size);
};

} // namespace moxa
