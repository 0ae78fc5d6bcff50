#pragma once

#include "ui/zui/color.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace zui {

/// The sixteen colour roles of a scheme, by their index in the palette.
enum class Palette_entry : std::int32_t {
    ground = 0,        // the darkest (or lightest) tone; the dark modal's shadow
    ground_raised = 1, // base of key_icon
    panel = 2,         // panel backgrounds; base of every hover highlight
    surface = 3,       // knob body, slider track, meter bar, pop-over and modal panels
    muted = 4,         // inactive plain content, separators, dark modal backdrop
    pill = 5,          // pill slider and inactive pill buttons
    caption = 6,       // meter labels, titles of modals
    secondary = 7,     // slider value text, the alternate's pointer
    text = 8,          // names, hints, item texts
    on_accent = 9,     // text on accent-coloured faces
    spare = 10,        // not drawn
    accent = 11,       // pointer, handle, value box, meter cap, active content
    accent_soft = 12,  // value bar, meter fill, key shadows, value box outline
    outline = 13,      // moving outline of a pressed control
    key_icon = 14,     // icons on raised keys
    dim = 15,          // veils over disabled content
};

inline constexpr std::size_t palette_size = 16;

/// The colours of the current scheme.
struct Palette {
    std::array<Color, palette_size> entries{};

    constexpr Color operator[](Palette_entry e) const { return entries[static_cast<std::size_t>(e)]; }
    constexpr Color& operator[](Palette_entry e) { return entries[static_cast<std::size_t>(e)]; }
};

} // namespace zui
