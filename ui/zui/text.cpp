/*
 * Shapes strings into lines of glyphs, measures them and paints them with Skia. Shaping happens at
 * the unscaled design size, and the environment's scale and the pixel scale are applied only when
 * drawing. Boxes are sized from a sample text, so changing content does not move the layout around
 * it. Letter spacing is kept out of the shaped advance and is added separately when a line is
 * placed.
 */
#include "ui/zui/text.h"

#include "ui/zui/drawing.h"

#include "include/core/SkFont.h"

#include <cmath>
#include <sstream>
#include <utility>

namespace zui {

namespace {

using Setting = moxa::Typesetter::Setting;

/// Letter spacing adds after every glyph of a line but the last.
double tracking_of(const Setting& line, double tracking) {
    // Five glyphs at spacing 1.5 add 6. The empty case is handled first because size() - 1 would
    // wrap around on an unsigned zero.
    return line.glyphs.empty() ? 0.0 : static_cast<double>(line.glyphs.size() - 1) * tracking;
}

/// The first line with the largest advance.
const Setting* widest(const std::vector<Setting>& lines) {
    // The result points into the given vector and is valid only as long as that is unchanged; it
    // is null when there are no lines.
    const Setting* best = nullptr;
    for (const Setting& line : lines)
        if (!best || line.advance > best->advance)
            best = &line;
    return best;
}

Block_size block_of(const std::vector<Setting>& lines) {
    const Setting* w = widest(lines);
    if (!w)
        return {};
    const double n = static_cast<double>(lines.size());
    // Every line is given the rounded-up height of the widest one, and the first line's gap is
    // used throughout. Three lines of 9.2 + 2.5 with a gap of 1.5 give 12 × 3 + 2 × 1.5 = 39.
    double height = std::ceil(w->ascent + w->descent) * n;
    if (lines.size() >= 2)
        height += (n - 1) * lines.front().line_gap;
    return {static_cast<std::int32_t>(std::ceil(w->advance)), static_cast<std::int32_t>(height)};
}

// For a box at 10 that is 100 wide and a line of 40, start gives 10, end 70 and centre 40. A line
// wider than the box is not clamped: centred, it sticks out equally on both sides.
double aligned_left(Align align, double x, double w, double width) {
    switch (align) {
    case Align::start:
        return x;
    case Align::end:
        return x + (w - width);
    default:
        return x + (w - width) / 2;
    }
}

} // namespace

std::vector<Setting> set_lines(const std::string& text, const std::string& font, double size) {
    std::vector<Setting> lines;
    std::istringstream stream(text);
    // A line feed at the very end adds no further line, while an empty line in the middle is kept
    // as one without glyphs.
    for (std::string line; std::getline(stream, line);)
        lines.push_back(moxa::Typesetter::set(line, font, size));
    return lines;
}

void draw_line(SkCanvas& canvas, const SkFont& font, std::uint32_t color, const Setting& line, double left,
               double baseline, double em_scale, double tracking_px) {
    if (line.glyphs.empty())
        return;
    std::vector<SkGlyphID> glyphs;
    std::vector<SkPoint> positions;
    glyphs.reserve(line.glyphs.size());
    positions.reserve(line.glyphs.size());
    for (std::size_t i = 0; i < line.glyphs.size(); ++i) {
        const moxa::Placed_glyph& g = line.glyphs[i];
        glyphs.push_back(g.glyph_index);
        // Positions are relative to the origin passed below. With em_scale 3 and spacing 1.5
        // pixels, the third glyph at x = 10 lands at 30 + 2 × 1.5 = 33. em_scale has to match the
        // size the font was made for, or glyphs and their distances disagree.
        positions.push_back(
            SkPoint::Make(static_cast<float>(g.x * em_scale + static_cast<double>(i) * tracking_px),
                          static_cast<float>(g.y * em_scale)));
    }
    SkPaint paint;
    paint.setStyle(SkPaint::kFill_Style);
    paint.setColor(color);
    // Only the origin is rounded down to whole pixels; the glyphs keep their fractional distances
    // from it.
    canvas.drawGlyphs(
        static_cast<int>(glyphs.size()), glyphs.data(), positions.data(),
        SkPoint::Make(static_cast<float>(std::floor(left)), static_cast<float>(std::floor(baseline))), font,
        paint);
}

// Text

Text::Text(Spec spec) : _spec(std::move(spec)) {
    // The sample is shaped once. Without one, block_size() is 0 × 0.
    if (!_spec.sample.empty())
        _sizing = set_lines(_spec.sample, _spec.font, _spec.size);
}

void Text::on_environment(std::shared_ptr<const Environment> environment) {
    _environment = std::move(environment);
}

void Text::set_bounds(const Rect& bounds) {
    _bounds = bounds;
}

void Text::update(Frame_context& frame) {
    _refresh(frame);
}

void Text::_refresh(const Frame_context& frame) {
    if (!_environment)
        return;
    std::string text = std::holds_alternative<std::string>(_spec.text)
                           ? std::get<std::string>(_spec.text)
                           : resolve(_spec.text, make_state_view(*_environment, frame));
    // _shown starts out empty, so an empty first text leaves _lines unset and draw() returns
    // early. A later change to empty text stores a vector without lines, which draws nothing
    // either.
    if (text != _shown) {
        _lines = set_lines(text, _spec.font, _spec.size);
        _shown = std::move(text);
    }
}

void Text::draw(const Frame_context& frame) {
    // Resolved again here, so the text matches the frame being drawn even if it differs from the
    // one given to update().
    _refresh(frame);
    if (!_environment || !_lines || !frame.canvas)
        return;
    const double s = frame.pixel_scale;
    const double e = _environment->scale;
    const auto font = _environment->typefaces.make_font(_spec.font, _spec.size * e, s);
    if (!font)
        return;
    const State_view state = make_state_view(*_environment, frame);
    const std::uint32_t color = to_sk_color(resolve(_spec.color, state));

    const std::vector<Setting>& lines = *_lines;
    // The height in pixels from each line's own metrics, unrounded, with gaps only between lines.
    // Two lines of 12 with a gap of 3 at a combined scale of 2 give 24 + 6 + 24 = 54, so in a box
    // 80 pixels high the block starts 13 below its top.
    double block = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        block += (lines[k].ascent + lines[k].descent) * s * e;
        if (k + 1 < lines.size())
            block += lines[k].line_gap * s * e;
    }
    const double top = _bounds.y * s + (_bounds.h * s - block) / 2;
    double y = top;
    for (const Setting& line : lines) {
        const double height = (line.ascent + line.descent) * s * e;
        // Spacing is multiplied by the pixel scale alone, since it is given in layout units.
        const double width = line.advance * s * e + tracking_of(line, _spec.tracking) * s;
        const double left = aligned_left(_spec.align, _bounds.x * s, _bounds.w * s, width);
        draw_line(*frame.canvas, *font, color, line, left, y + line.ascent * s * e, s * e,
                  _spec.tracking * s);
        y += height + line.line_gap * s * e;
    }
}

Block_size Text::block_size() const {
    return block_of(_sizing);
}

Block_size Text::measure(const Spec& spec) {
    return block_of(set_lines(spec.sample, spec.font, spec.size));
}

double Text::tracking_extent() const {
    // Uses the shown lines once there are some and the sample before that, so the result can
    // change with the content while block_size() does not.
    const std::vector<Setting>& lines = _lines ? *_lines : _sizing;
    const Setting* w = widest(lines);
    return w ? tracking_of(*w, _spec.tracking) : 0.0;
}

Box boxed(Text* text) {
    if (!text)
        return Box{};
    // The sizes are computed through the raw pointer when asked for, so the Text must outlive the
    // Box.
    return Box{
        .width = Computed{[text] { return static_cast<double>(text->block_size().width); }},
        .height = Computed{[text] { return static_cast<double>(text->block_size().height); }},
        .element = text,
    };
}

Node make_text(Layout::Ui_elements elements, Text::Spec spec) {
    return boxed(elements.add<Text>(std::move(spec)));
}

// Label

Label::Label(Label_spec label_spec) : spec(std::move(label_spec)) {
    // The sample's layout stays fixed and sizes the box in make_label(), while current follows the
    // text and is what draw() paints.
    sizing = moxa::Typesetter::set(spec.sample, spec.font, spec.size);
    current = moxa::Typesetter::set(spec.text, spec.font, spec.size);
}

void Label::on_environment(std::shared_ptr<const Environment> env) {
    environment = std::move(env);
}

void Label::set_bounds(const Rect& b) {
    bounds = b;
}

void Label::layout_text(const std::string& text) {
    if (text == spec.text)
        return;
    spec.text = text;
    current = moxa::Typesetter::set(spec.text, spec.font, spec.size);
}

void Label::draw(const Frame_context& frame) {
    if (!environment || !frame.canvas)
        return;
    // Must come before the measuring below, which reads current.
    if (spec.text_fn)
        layout_text((*spec.text_fn)(make_state_view(*environment, frame)));
    const double s = frame.pixel_scale;
    const double e = environment->scale;
    const auto font = environment->typefaces.make_font(spec.font, spec.size * e, s);
    if (!font)
        return;
    const Color color =
        environment
            ->palette[spec.color == Label_color::caption ? Palette_entry::caption : Palette_entry::text];
    const double width = current.advance * s * e + tracking_of(current, spec.tracking) * s;
    const double left = aligned_left(spec.align, bounds.x * s, bounds.w * s, width);
    const double line_height = (current.ascent + current.descent) * s * e;
    // Centres the line, then goes up from its bottom by the descent. In a box 40 high with ascent
    // 16 and descent 4, the line spans 10 to 30 and the baseline is at 26.
    const double baseline = bounds.y * s + (bounds.h * s + line_height) / 2 - current.descent * s * e;
    draw_line(*frame.canvas, *font, to_sk_color(color), current, left, baseline, s * e, spec.tracking * s);
}

Node make_label(Layout::Ui_elements elements, Label_spec spec) {
    Label* label = elements.add<Label>(std::move(spec));
    // Letter spacing is not included in this width.
    return Box{
        .width = Computed{[label] { return std::ceil(label->sizing.advance); }},
        .height = Computed{[label] { return std::ceil(label->sizing.ascent + label->sizing.descent); }},
        .element = label,
    };
}

namespace Texts {

Text* panel_title(Layout::Ui_elements elements, const std::string& title) {
    // The function holds its own copy of the title, as the reference may be gone when it is
    // called. The title is also the sample, so the box fits it.
    return elements.add<Text>(Text::Spec{
        .align = Align::centre,
        .color = Palette_entry::text,
        // NOLINTNEXTLINE(bugprone-exception-escape): running out of memory ends the frame, as anywhere in it
        .text = std::function<std::string(const State_view&)>([title](const State_view&) { return title; }),
        .font = "GT_Maru_Mono_Regular_Oblique",
        .sample = title,
        .size = 18.0,
    });
}

} // namespace Texts

} // namespace zui
