/*
 * Draws the knob and the horizontal slider, both built on a base that owns a drag surface, a name
 * text and a value text. An environment creates the two texts, and a change of environment or
 * bounds lays them out again, so these calls may come in either order. Update gives the frame to
 * the surface first, then to the texts. Draw paints the shared highlight, dimming and outline
 * around the face that the derived control supplies, and the face reads its values and press state
 * from the surface.
 */
#include "ui/zui/continuous_controls.h"

#include "ui/zui/drawing.h"

#include "core/param_values.h"

#include "include/core/SkCanvas.h"
#include "include/effects/SkDashPathEffect.h"

#include <algorithm>
#include <cmath>

namespace zui {

namespace {

constexpr double ticks_per_second = 10'000'000.0;

// The control's own value and its alternate's both pass through this one curve, so their two marks
// share a scale.
double position_of(const Control_spec& control, double value) {
    return moxa::skew_to_position(value, 0, 1, control.skew_mid, control.bipolar);
}

/// The control's value text: the alternate's while it is shown.
std::string value_text(const Control_spec& control, const Drag_surface& surface, const State_view& state) {
    // The alternate's value needs both the alt state and a lit surface; otherwise the control's
    // own parameter is shown.
    const bool alternate = state.alt && surface.look().lit();
    const std::uint32_t id = alternate ? control.alternate : control.param;
    const double value = id < state.values.size() ? state.values[id] : 0.0;
    // The control's own formatter comes first and is called even for an unknown id, with the value
    // 0. Without a formatter an unknown id gives an empty text.
    if (control.value_text)
        return (*control.value_text)(state, value);
    if (id >= state.params.size())
        return {};
    return param_value_text(state.params[id], value);
}

std::function<std::string(const State_view&)> value_text_function(const Control_spec& control,
                                                                  const Drag_surface& surface) {
    // The function keeps references to the control's specification and surface, so the control
    // must stay at its address as long as the text may call it.
    return [&control, &surface](const State_view& state) { return value_text(control, surface, state); };
}

SkRect inset_bounds(const Rect& bounds, double pixel_scale, double k) {
    // The inset is half the width of the 3-unit outline, whose stroke is centred on its path, so
    // the stroke ends at the bounds instead of crossing them.
    return to_pixels(bounds, pixel_scale).makeInset(static_cast<float>(1.5 * k), static_cast<float>(1.5 * k));
}

/// The alternate's indicator colour under the accent: the accent darkened.
Color darkened_accent(const Palette& palette) {
    return hsl_shift(palette[Palette_entry::accent], -0.1f);
}

/// Dashes running round a pressed control once every two seconds.
void draw_moving_outline(SkCanvas& canvas, const SkRect& r, double k, const Frame_context& frame,
                         const Palette& palette) {
    const double seconds = static_cast<double>(frame.time) / ticks_per_second;
    const float intervals[] = {static_cast<float>(12 * k), static_cast<float>(6 * k)};
    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setStyle(SkPaint::kStroke_Style);
    paint.setStrokeWidth(static_cast<float>(3 * k));
    paint.setStrokeCap(SkPaint::kButt_Cap);
    paint.setColor(to_sk_color(palette[Palette_entry::outline]));
    // A dash and its gap measure 12 + 6 = 18 units, and the phase runs through just that length in
    // two seconds, so the restart is not visible. At 5.5 seconds the remainder is 1.5, which is
    // three quarters of the way, a phase of 13.5 units.
    paint.setPathEffect(
        SkDashPathEffect::Make(intervals, 2, static_cast<float>(18 * k * (std::fmod(seconds, 2.0) / 2))));
    const float radius = static_cast<float>(8 * k);
    canvas.drawRoundRect(r, radius, radius, paint);
}

void draw_dim(SkCanvas& canvas, const SkRect& r, double k, const Palette& palette) {
    fill_round_rect(canvas, r, static_cast<float>(8 * k), palette[Palette_entry::dim]);
}

/// Draws a text rotated by a few degrees about its own centre while its control is pressed.
void draw_tilted(Text& text, const Rect& rect, bool tilted, const Frame_context& frame) {
    SkAutoCanvasRestore restore(frame.canvas, true);
    if (tilted) {
        const double ps = frame.pixel_scale;
        // The pivot is in pixels, as the canvas is, while the rectangle is in view units. A
        // negative angle turns anticlockwise.
        frame.canvas->rotate(-5, static_cast<float>((rect.x + rect.w / 2) * ps),
                             static_cast<float>((rect.y + rect.h / 2) * ps));
    }
    text.draw(frame);
}

std::unique_ptr<Text> make_name(const std::string& name, const std::string& font, double size, Align align,
                                Palette_entry color) {
    return std::make_unique<Text>(Text::Spec{
        .align = align,
        .color = color,
        .text = name,
        .font = font,
        .sample = name,
        .size = size,
        .tracking = 1.0,
    });
}

std::unique_ptr<Text> make_value(std::function<std::string(const State_view&)> text, const std::string& font,
                                 double size, Align align, Palette_entry color) {
    return std::make_unique<Text>(Text::Spec{
        .align = align,
        .color = color,
        .text = std::move(text),
        .font = font,
        .size = size,
    });
}

double name_width(const Text& name, double scale) {
    return name.block_size().width * scale + name.tracking_extent();
}

} // namespace

// Continuous_control

Continuous_control::Continuous_control(const Control_spec& control, Drag_direction direction,
                                       double sensitivity, bool actions)
    : _surface(control, direction, sensitivity, actions) {}

Continuous_control::~Continuous_control() = default;

bool Continuous_control::_take_environment(std::shared_ptr<const Environment> environment,
                                           std::uint32_t param) {
    _environment = std::move(environment);
    _surface.on_environment(_environment);
    // A null environment still reaches the surface, and then false tells the derived control to
    // build no texts. Any earlier texts stay, but draw stops at the missing environment.
    if (!_environment)
        return false;
    _param = param_spec_of(*_environment, param);
    return true;
}

// Both texts are replaced together, and they take the environment stored by _take_environment,
// which must run first. They have no bounds yet, so the caller lays them out afterwards.
void Continuous_control::_take_texts(std::unique_ptr<Text> name, std::unique_ptr<Text> value) {
    _name = std::move(name);
    _value = std::move(value);
    _name->on_environment(_environment);
    _value->on_environment(_environment);
}

void Continuous_control::set_bounds(const Rect& bounds) {
    _bounds = bounds;
    _surface.set_bounds(bounds);
    _layout_text();
}

void Continuous_control::_place_texts() {
    // The two texts are set together, so the name stands for both. Bounds that come before the
    // first environment find neither, and on_environment repeats the layout.
    if (_name) {
        _name->set_bounds(_name_rect);
        _value->set_bounds(_value_rect);
    }
}

void Continuous_control::update(Frame_context& frame) {
    // The surface goes first so that the press tested below is the one after its update.
    _surface.update(frame);
    if (_name && _value) {
        _name->update(frame);
        _value->update(frame);
    }
    // The outline of a pressed control runs with time alone.
    if (frame.damage && _surface.look().pressed && _framed()) {
        // The whole bounds are added because the dashes travel along the entire edge. Without
        // keep_running they would stand still while no input arrives.
        frame.damage->add(_bounds);
        frame.damage->keep_running();
    }
}

void Continuous_control::draw(const Frame_context& frame) {
    if (!_environment || !frame.canvas || !_name)
        return;
    _surface.draw(frame);
    SkCanvas& canvas = *frame.canvas;
    const Palette& palette = _environment->palette;
    const double ps = frame.pixel_scale;
    // ps turns view units into pixels, and k turns design units into pixels.
    const Face face{
        .canvas = &canvas,
        .palette = &palette,
        .pixel_scale = ps,
        .k = _environment->scale * ps,
        .pressed = _surface.look().pressed,
        .lit = _surface.look().lit(),
    };
    const SkRect r = inset_bounds(_bounds, ps, face.k);
    const bool framed = _framed();

    // The order sets what covers what: the highlight lies under the face, the dimming over it, and
    // the outline comes last so that a dimmed control still shows it at full strength.
    if (face.lit && framed)
        fill_round_rect(canvas, r, static_cast<float>(8 * face.k),
                        hover_highlight(palette[Palette_entry::panel]));
    _draw_face(frame, face);
    const std::optional<State_predicate>& enabled = _enabled();
    if (enabled && !(*enabled)(make_state_view(*_environment, frame)))
        draw_dim(canvas, r, face.k, palette);
    if (face.pressed && framed)
        draw_moving_outline(canvas, r, face.k, frame, palette);
}

// Knob

Knob::Knob(Spec spec)
    : Continuous_control(spec.control, Drag_direction::up, spec.sensitivity, spec.actions),
      _spec(std::move(spec)) {}

void Knob::on_environment(std::shared_ptr<const Environment> environment) {
    if (!_take_environment(std::move(environment), _spec.control.param))
        return;
    // With the knob above its texts the fonts shrink to four fifths: 18 becomes 14.4 and 16
    // becomes 12.8.
    const double shrink = _spec.style == Knob_style::knob_above ? 0.8 : 1.0;
    _take_texts(
        make_name(_param.short_name, "HostGrotesk_Regular", 18 * shrink, Align::centre, Palette_entry::text),
        make_value(value_text_function(_spec.control, _surface), "SourceCodePro_Regular", 16 * shrink,
                   Align::centre, Palette_entry::on_accent));
    _layout_text();
}

void Knob::_layout_text() {
    const double s = _environment ? _environment->scale : 1.0;
    const auto [x, y, w, h] = _bounds;
    // The knob takes the shorter side less a 12-unit margin at both ends, and g is what remains
    // above and below it. At scale 1 a 200 by 100 control has d 76 and g 12.
    const double d = std::min(w, h) - 24 * s;
    const double g = (h - d) / 2;
    switch (_spec.style) {
    case Knob_style::knob_left:
        _knob = {x + 12 * s, y + g, d, d};
        // In that 200 by 100 control the texts start at x + 100 and are 88 wide, ending 12 before
        // the right edge; the name takes y + 20 to y + 50 and the value y + 50 to y + 80.
        _name_rect = {x + d + 24 * s, y + 20 * s, w - d - 36 * s, h / 2 - 20 * s};
        _value_rect = {x + d + 24 * s, y + h / 2, w - d - 36 * s, h / 2 - 20 * s};
        break;
    case Knob_style::knob_right:
        _knob = {x + w - d - 12 * s, y + g, d, d};
        _name_rect = {x + 12 * s, y + 20 * s, w - d - 36 * s, h / 2 - 20 * s};
        _value_rect = {x + 12 * s, y + h / 2, w - d - 36 * s, h / 2 - 20 * s};
        break;
    case Knob_style::knob_above:
        // At 100 by 140, d is 76 and g 32: the knob spans y + 16 to y + 84, the name y + 88 to y +
        // 108 and the value y + 108 to y + 128. The text rows have a height only when the control
        // is taller than wide, since otherwise g is just 12 units.
        _knob = {x + (w - d) / 2 + 4 * s, y + 16 * s, d - 8 * s, d - 8 * s};
        _name_rect = {x + 12 * s, y + d + 12 * s, w - 24 * s, g - 12 * s};
        _value_rect = {x + 12 * s, y + d + g, w - 24 * s, g - 12 * s};
        break;
    default:
        _knob = _name_rect = _value_rect = {};
    }
    _place_texts();
}

void Knob::_draw_face(const Frame_context& frame, const Face& face) {
    SkCanvas& canvas = *face.canvas;
    const Palette& palette = *face.palette;
    const double ps = face.pixel_scale;
    const double s = _environment->scale;
    const double k = face.k;
    {
        // This scope ends the enlargement of a pressed knob before the name and value are drawn.
        SkAutoCanvasRestore restore(&canvas, true);
        const float cx = static_cast<float>((_knob.x + _knob.w / 2) * ps);
        const float cy = static_cast<float>((_knob.y + _knob.h / 2) * ps);
        // The 4 units left free give a pressed knob room to grow: a 76-unit square has radius 34,
        // which becomes 35.7 and stays within 38.
        const float radius = static_cast<float>((_knob.w / 2 - 4 * s) * ps);
        if (face.pressed) {
            // Moving the centre to the origin and back keeps it in place while the canvas is
            // scaled.
            canvas.translate(cx, cy);
            canvas.scale(1.05f, 1.05f);
            canvas.translate(-cx, -cy);
        }
        canvas.drawCircle(cx, cy, radius, fill_paint(palette[Palette_entry::surface]));

        const auto pointer = [&](double position, Color color) {
            SkPaint paint = fill_paint(color);
            paint.setStyle(SkPaint::kStroke_Style);
            paint.setStrokeWidth(static_cast<float>(4 * k));
            paint.setStrokeCap(SkPaint::kRound_Cap);
            SkAutoCanvasRestore turn(&canvas, true);
            // The line is drawn pointing straight up and then turned: position 0 gives -135
            // degrees, 0.5 gives 0 and 1 gives 135. With radius 34 it runs from 26 to 8 units from
            // the centre.
            canvas.rotate(static_cast<float>(position * 270 - 135), cx, cy);
            canvas.drawLine(cx, cy - radius + static_cast<float>(8 * k), cx, cy - static_cast<float>(8 * k),
                            paint);
        };
        pointer(position_of(_spec.control, _surface.value()), palette[Palette_entry::accent]);
        // While the alternate shows, the darker pointer covers the accent one at the same angle,
        // and the alternate's pointer is drawn last, on top.
        if (_surface.showing_alternate()) {
            pointer(position_of(_spec.control, _surface.value()), darkened_accent(palette));
            pointer(position_of(_spec.control, _surface.alternate_value()),
                    palette[Palette_entry::secondary]);
        }
    }

    draw_tilted(*_name, _name_rect, face.pressed, frame);

    const SkRect box = to_pixels(_value_rect, ps);
    const float box_radius = static_cast<float>(4 * k);
    canvas.drawRoundRect(box, box_radius, box_radius, fill_paint(palette[Palette_entry::accent]));
    SkPaint outline = fill_paint(palette[Palette_entry::accent_soft]);
    outline.setStyle(SkPaint::kStroke_Style);
    outline.setStrokeWidth(static_cast<float>(k));
    canvas.drawRoundRect(box, box_radius, box_radius, outline);
    _value->draw(frame);
}

// H_slider

H_slider::H_slider(Spec spec)
    : Continuous_control(spec.control, Drag_direction::right, spec.sensitivity, spec.actions),
      _spec(std::move(spec)) {}

void H_slider::on_environment(std::shared_ptr<const Environment> environment) {
    if (!_take_environment(std::move(environment), _spec.control.param))
        return;
    const Align name_align = _spec.compact ? Align::centre : Align::start;
    const Align value_align = _spec.compact ? Align::centre : Align::end;
    if (_spec.style == Slider_style::pill) {
        // The texts must exist before the layout below, which measures the name.
        _take_texts(make_name(std::string(_param.short_name) + ":", "GT_Maru_Mono_Regular", 13, name_align,
                              Palette_entry::accent),
                    make_value(value_text_function(_spec.control, _surface), "SourceCodePro_Medium",
                               _spec.small_value ? 10 : 13, value_align, Palette_entry::text));
    } else {
        _take_texts(make_name(_param.short_name, "HostGrotesk_Regular", _spec.compact ? 13 : 14, name_align,
                              Palette_entry::text),
                    make_value(value_text_function(_spec.control, _surface), "SourceCodePro_Medium",
                               _spec.small_value ? 10 : (_spec.compact ? 13 : 14), value_align,
                               Palette_entry::secondary));
    }
    _layout_text();
}

void H_slider::_layout_text() {
    const double s = _environment ? _environment->scale : 1.0;
    const auto [x, y, w, h] = _bounds;
    // Before the first environment there is no name and its width counts as 0.
    const double t = _name ? name_width(*_name, s) : 0.0;
    switch (_spec.style) {
    case Slider_style::track: {
        // The slot takes the upper half and the texts the lower, inside a 6-unit margin. At 200 by
        // 60 and scale 1, o is 24: the slot spans y + 6 to y + 30, the texts y + 30 to y + 54, and
        // the value ends at x + 188.
        const double m = 6 * s;
        const double o = h / 2 - m;
        _slot = {x + m, y + m, w - 2 * m, o};
        if (_spec.compact) {
            _name_rect = {x + m, y + m + o, w - 2 * m, o};
            // Compact tracks can share one rectangle because the drawing shows either the name or
            // the value, not both.
            _value_rect = _name_rect;
        } else {
            _name_rect = {x + 2 * m, y + m + o, t, o};
            _value_rect = {x + w / 2, y + m + o, w / 2 - 2 * m, o};
        }
        break;
    }
    case Slider_style::pill:
        _slot = {};
        _name_rect = {x + 12 * s, y, t, h};
        _value_rect = {x + w / 2, y, w / 2 - 12 * s, h};
        break;
    default:
        _slot = _name_rect = _value_rect = {};
    }
    _place_texts();
}

void H_slider::_draw_face(const Frame_context& frame, const Face& face) {
    SkCanvas& canvas = *face.canvas;
    const Palette& palette = *face.palette;
    const double ps = face.pixel_scale;
    const double k = face.k;
    const bool track = _spec.style == Slider_style::track;
    if (track) {
        const SkRect slot = to_pixels(_slot, ps);
        const float q = static_cast<float>(6 * k);
        const float thickness = static_cast<float>(4 * k);
        // The rail stops one handle radius short of the slot's ends, so a resting handle at either
        // extreme stays inside. A slot from 6 to 194 with q 6 gives a rail from 12 to 188, and
        // position 0.25 lies at 12 + 44 = 56.
        const float left = slot.left() + q;
        const float right = slot.right() - q;
        const float cy = slot.centerY();
        canvas.drawRect(SkRect::MakeLTRB(left, cy - thickness / 2, right, cy + thickness / 2),
                        fill_paint(palette[Palette_entry::surface]));
        const bool alternate = _surface.showing_alternate();
        const auto x_of = [&](double value) {
            return left + static_cast<float>(position_of(_spec.control, value)) * (right - left);
        };
        const float x = x_of(_surface.value());
        // The bar follows the alternate's value while that is shown, and a bipolar control's bar
        // starts from the middle of the rail.
        const float bar_to = alternate ? x_of(_surface.alternate_value()) : x;
        const float bar_from = _spec.control.bipolar ? (left + right) / 2 : left;
        // Below the middle a bipolar bar runs leftwards, so its ends are put in order: position
        // 0.25 on that rail fills 56 to 100.
        canvas.drawRect(SkRect::MakeLTRB(std::min(bar_from, bar_to), cy - thickness / 2,
                                         std::max(bar_from, bar_to), cy + thickness / 2),
                        fill_paint(palette[Palette_entry::accent_soft]));
        // Only the handle of the value being shown grows with a press; beside an alternate the
        // control's own handle keeps its size.
        const float grown = face.pressed ? q * 1.07f : q;
        canvas.drawCircle(x, cy, alternate ? q : grown, fill_paint(palette[Palette_entry::accent]));
        if (alternate) {
            canvas.drawCircle(x, cy, q, fill_paint(darkened_accent(palette)));
            canvas.drawCircle(bar_to, cy, grown, fill_paint(palette[Palette_entry::secondary]));
        }
    } else if (_spec.style == Slider_style::pill) {
        const SkRect pill = to_pixels(_bounds, ps);
        fill_round_rect(canvas, pill, pill.height() / 2, palette[Palette_entry::pill]);
    }

    // A compact slider swaps its name for its value while lit; the others draw both. The name
    // tilts only on a track.
    if (!_spec.compact || !face.lit)
        draw_tilted(*_name, _name_rect, face.pressed && track, frame);
    if (!_spec.compact || face.lit)
        _value->draw(frame);
}

} // namespace zui
