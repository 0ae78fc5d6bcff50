#pragma once
// What one editor frame receives from the window.

#include <cstdint>

#include "platform/win/pointer_event.h"

class SkCanvas;

namespace moxa {

class Raster_surface;

/// The editor's logical size, in layout units.
struct View_size {
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool operator==(const View_size&) const = default;
};

/// A rectangle of the window's client area, in pixels.
struct Pixel_rect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool operator==(const Pixel_rect&) const = default;
};

/// Held keys, read when the frame runs. command is never set on Windows.
struct Modifier_keys {
    bool command = false;
    bool ctrl = false;
    bool alt = false;
    bool shift = false;

    bool operator==(const Modifier_keys&) const = default;
};

/// Lives for one call of the draw callback. A frame that changes nothing draws nothing: the window keeps
/// its picture, and nothing is copied to it.
struct View_context {
    std::int64_t time = 0; ///< System clock at the frame, in 100-ns ticks since 1970-01-01.
    Frame_input input;
    double wheel_x = 0; ///< 20.0 per wheel notch; 0 when none this frame.
    double wheel_y = 0;
    Modifier_keys modifiers;
    SkCanvas* canvas = nullptr; ///< Null until the frame draws (draw_all or draw_part).
    View_size size;
    double scale = 1.0;                ///< Surface pixels per layout unit.
    Raster_surface* surface = nullptr; ///< The window's pixels; null when there are none.

    /// Draws the whole window, once per frame: canvas is cleared to opaque black with the identity
    /// matrix, and of what the frame draws only the pixels that differ from the window's picture are
    /// copied to it. Null without pixels.
    SkCanvas* draw_all();
    /// Draws only this part of the window, instead of all of it, once for each part that changed: canvas
    /// is clipped to it and cleared there, the rest keeps the window's picture, and the part is copied.
    /// Exact only when nothing outside the parts changed (one rectangle at a time: a clip of several
    /// rectangles would antialias edges otherwise than the whole window's drawing). Null without pixels
    /// or when the part lies outside them.
    SkCanvas* draw_part(const Pixel_rect& part);
};

} // namespace moxa
