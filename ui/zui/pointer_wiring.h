#pragma once

// The gesture wiring that interactive widgets share: hover and press states, and hints after a dwell.

#include "ui/zui/environment.h"
#include "ui/zui/gestures.h"

#include <functional>
#include <string>

namespace zui {

/// What the pointer is doing to a widget: hovered follows enter and leave, pressed a press and its release;
/// a cancel clears either.
struct Pointer_look {
    bool hovered = false;
    bool pressed = false;

    bool lit() const { return hovered || pressed; }
};

/// Adds an Over and a Down recogniser that keep look up to date.
void add_hover_and_press(moxa::Recognizers& recognizers, Pointer_look& look);

/// Adds a Dwell recogniser: show runs when the pointer has rested, and the end of the dwell closes the hint.
/// environment is read when the callbacks run, since widgets receive it after they are built.
void add_hint_dwell(moxa::Recognizers& recognizers, std::function<void()> show,
                    const std::shared_ptr<const Environment>& environment);

/// Asks for a hint showing text beside the anchor, sized to the text plus 8 design units on each side.
void request_hint(const Environment& environment, const Rect& anchor, const std::string& text);

} // namespace zui
