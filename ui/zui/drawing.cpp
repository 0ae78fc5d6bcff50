/*
 * Fills rectangles with rounded corners, through a corner path effect or as a round rect, and
 * derives the hover colour from a panel colour.
 */
#include "ui/zui/drawing.h"

#include "include/core/SkRRect.h"
#include "include/effects/SkCornerPathEffect.h"

namespace zui {

void fill_rounded_path(SkCanvas& canvas, const SkRect& rect, float radius, const SkPaint& paint) {
    // Without rounding the path is the rectangle itself, which Skia fills much faster as one.
    if (!(radius > 0)) {
        // The negated test brings negative and NaN radii here too, not only 0.
        canvas.drawRect(rect, paint);
        return;
    }
    // The effect goes on a copy, so the caller's paint stays unchanged.
    SkPaint p = paint;
    p.setPathEffect(SkCornerPathEffect::Make(radius));
    canvas.drawPath(SkPath::Rect(rect), p);
}

void fill_rounded_path(SkCanvas& canvas, const SkRect& rect, float radius, Color color) {
    fill_rounded_path(canvas, rect, radius, fill_paint(color));
}

void fill_round_rect(SkCanvas& canvas, const SkRect& rect, float radius, Color color) {
    canvas.drawRRect(SkRRect::MakeRectXY(rect, radius, radius), fill_paint(color));
}

Color hover_highlight(Color panel) {
    return with_alpha(hsl_shift(panel, 0.12f), 0x48);
}

} // namespace zui
