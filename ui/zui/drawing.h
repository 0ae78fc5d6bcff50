#pragma once

// Small drawing steps that several widgets share. Lengths are pixels unless a name says otherwise.

#include "ui/zui/color.h"
#include "ui/zui/geometry.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkPaint.h"
#include "include/core/SkPath.h"
#include "include/core/SkRect.h"

namespace zui {

/// A rectangle in layout units as pixels.
inline SkRect to_pixels(const Rect& r, double pixel_scale) {
    return SkRect::MakeXYWH(static_cast<float>(r.x * pixel_scale), static_cast<float>(r.y * pixel_scale),
                            static_cast<float>(r.w * pixel_scale), static_cast<float>(r.h * pixel_scale));
}

inline SkPaint fill_paint(Color color) {
    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setStyle(SkPaint::kFill_Style);
    paint.setColor(to_sk_color(color));
    return paint;
}

/// The rectangle's path with its corners rounded by a corner path effect (square when radius is 0).
void fill_rounded_path(SkCanvas& canvas, const SkRect& rect, float radius, Color color);
void fill_rounded_path(SkCanvas& canvas, const SkRect& rect, float radius, const SkPaint& paint);

/// A rounded rectangle with both corner radii equal.
void fill_round_rect(SkCanvas& canvas, const SkRect& rect, float radius, Color color);

/// The hover highlight of items and controls: the panel colour lightened, at alpha 0x48.
Color hover_highlight(Color panel);

} // namespace zui
