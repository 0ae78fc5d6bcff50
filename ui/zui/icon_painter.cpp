/*
 * Parses an SVG text once, keeps the document, and on each draw renders it into a layer that is
 * recoloured as a whole.
 */
#include "ui/zui/icons.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkColorFilter.h"
#include "include/core/SkPaint.h"
#include "include/core/SkStream.h"
#include "modules/svg/include/SkSVGDOM.h"

#include <algorithm>
#include <cmath>

namespace zui {

// Defaulted here, where SkSVGDOM is a complete type: the header only declares it, and releasing
// the sk_sp needs the definition.
Icon_painter::Icon_painter() = default;
Icon_painter::~Icon_painter() = default;
Icon_painter::Icon_painter(Icon_painter&&) noexcept = default;
Icon_painter& Icon_painter::operator=(Icon_painter&&) noexcept = default;

void Icon_painter::set_source(const std::string& svg) {
    if (svg == _shown)
        return;
    // Stored before parsing, so a text that fails to parse is not tried again on every call.
    _shown = svg;
    _document.reset();
    if (svg.empty())
        return;
    // The stream reads the text in place; the document keeps nothing of it.
    SkMemoryStream stream(_shown.data(), _shown.size(), false);
    _document = SkSVGDOM::MakeFromStream(stream);
}

void Icon_painter::draw(SkCanvas& canvas, const SkRect& rect, float margin, std::uint32_t tint) const {
    if (!_document)
        return;
    const SkSize size = _document->containerSize();
    if (size.width() <= 0 || size.height() <= 0)
        return;
    // The smaller ratio keeps the proportions. A 24 by 24 icon in a 30 by 40 rect with margin 5
    // gets min(20/24, 30/24), so it is drawn 20 by 20.
    const float k =
        std::min((rect.width() - 2 * margin) / size.width(), (rect.height() - 2 * margin) / size.height());
    // Written this way round to reject NaN as well as a margin that leaves no room.
    if (!(k > 0))
        return;
    SkPaint tint_paint;
    tint_paint.setAntiAlias(true);
    tint_paint.setColorFilter(SkColorFilters::Blend(tint, SkBlendMode::kSrcIn));

    SkAutoCanvasRestore restore(&canvas, true);
    // Has to precede translate and scale, because rect is in the caller's coordinates.
    canvas.clipRect(rect, SkClipOp::kIntersect, false);
    canvas.translate(std::round(rect.x() + (rect.width() - k * size.width()) / 2),
                     std::round(rect.y() + (rect.height() - k * size.height()) / 2));
    canvas.scale(k, k);
    canvas.saveLayer(nullptr, &tint_paint);
    _document->render(&canvas);
}

} // namespace zui
