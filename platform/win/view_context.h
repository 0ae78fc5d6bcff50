#pragma once
// What one editor frame receives from the window.

#include <cstdint>

#include "platform/win/pointer_event.h"

class SkCanvas;

namespace moxa {

/// The editor's logical size, in layout units.
struct View_size {
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool operator==(const View_size&) const = default;
};

/// Held keys, read when the frame is painted. command is never set on Windows.
struct Modifier_keys {
    bool command = false;
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
};

/// Lives for one call of the draw callback.
struct View_context {
    std::int64_t time = 0; ///< System clock at the paint, in 100-ns ticks since 1970-01-01.
    Frame_input input;
    double wheel_x = 0; ///< 20.0 per wheel notch; 0 when none this frame.
    double wheel_y = 0;
    Modifier_keys modifiers;
    SkCanvas* canvas = nullptr; ///< Cleared to opaque black, identity matrix; never null in a callback.
    View_size size;
    double scale = 1.0; ///< Surface pixels per layout unit.
};

} // namespace moxa
