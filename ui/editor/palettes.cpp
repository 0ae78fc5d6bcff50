/*
 * Keeps both colour schemes in one table, a row per palette entry with its light and dark colour
 * side by side. make_palette() picks one of the two columns and stores each colour under its row's
 * entry, so the order of the rows does not matter.
 */
#include "ui/editor/palettes.h"

#include <cstdint>

namespace moxa {
namespace {

using zui::Color;
using zui::Palette_entry;

// Each cast keeps only the low byte, so 0xd62938 splits into 0xd6, 0x29 and 0x38. Bits above the
// lower 24 are dropped; opacity comes from the second argument alone.
constexpr Color rgb(std::uint32_t hex, std::uint8_t alpha = 0xff) {
    return Color{static_cast<std::uint8_t>(hex >> 16), static_cast<std::uint8_t>(hex >> 8),
                 static_cast<std::uint8_t>(hex), alpha};
}

struct Scheme_row {
    Palette_entry entry;
    Color light;
    Color dark;
};

// Raised-key icons are the raised ground seen through; the dim veil is black at two strengths.
constexpr Scheme_row scheme_rows[] = {
    {Palette_entry::ground, rgb(0xf5f5dc), rgb(0x030204)},
    {Palette_entry::ground_raised, rgb(0xfaf8f0), rgb(0x09080a)},
    {Palette_entry::panel, rgb(0xebeae5), rgb(0x18161b)},
    {Palette_entry::surface, rgb(0xc8c8c8), rgb(0x2b2732)},
    {Palette_entry::muted, rgb(0xa0a0a0), rgb(0x3e3848)},
    {Palette_entry::pill, rgb(0xfae4e6), rgb(0x25141a)},
    {Palette_entry::caption, rgb(0x323232), rgb(0x756987)},
    {Palette_entry::secondary, rgb(0x696969), rgb(0x8c7ca0)},
    {Palette_entry::text, rgb(0x0c0c0a), rgb(0xffffff)},
    {Palette_entry::on_accent, rgb(0xffffff), rgb(0xffffff)},
    {Palette_entry::spare, rgb(0x0c0c0a), rgb(0x3e3848)},
    {Palette_entry::accent, rgb(0xd62938), rgb(0xd52941)},
    {Palette_entry::accent_soft, rgb(0xe7bdbb), rgb(0x3e232c)},
    {Palette_entry::outline, rgb(0x9e9e8c), rgb(0x756987)},
    {Palette_entry::key_icon, rgb(0xfaf8f0, 0xc8), rgb(0x09080a, 0xa0)},
    {Palette_entry::dim, rgb(0x000000, 0x48), rgb(0x000000, 0x64)},
};

// Compares counts only, so a new entry needs its own row, and no entry may be listed twice.
static_assert(std::size(scheme_rows) == zui::palette_size);

} // namespace

zui::Palette make_palette(bool dark) {
    zui::Palette palette;
    for (const Scheme_row& row : scheme_rows)
        palette[row.entry] = dark ? row.dark : row.light;
    return palette;
}

} // namespace moxa
