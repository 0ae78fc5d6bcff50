/*
 * Turns clicks on a raised key into parameter changes and draws that key, its value or icon, and
 * the parameter's name. Button_ctrl embeds a Click_surface for input, passes it environment,
 * bounds and frames, and reads its look to paint hover and press. The texts are built when an
 * environment arrives, because name and value come from the parameter's spec. Rectangles are
 * recomputed whenever the environment or the bounds change, and drawing only reads them.
 */
#include "ui/zui/stepped_control.h"

#include "ui/zui/drawing.h"
#include "ui/zui/shared_layouts.h"

#include "core/param_values.h"

#include "include/core/SkCanvas.h"

#include <algorithm>

namespace zui {

// Click_surface

Click_surface::Click_surface(std::uint32_t param_id, std::uint32_t alternate_id)
    : param(param_id), alternate(alternate_id) {
    _setup_gestures();
}

// The callbacks capture this, so they belong to this object's address; a copied surface would
// carry callbacks that act on the original.
void Click_surface::_setup_gestures() {
    recognizers.clear();
    add_hover_and_press(recognizers, look);
    add_hint_dwell(
        recognizers, [this] { show_hint(); }, environment);
    recognizers.push_back(
        moxa::make_click_recognizer({.began = [this](const moxa::Click_recognizer::Info&) { _step(); }},
                                    {.button = moxa::Mouse_button::left, .count = 1, .consume = false}));
    recognizers.push_back(moxa::make_click_recognizer(
        {.began = [this](const moxa::Click_recognizer::Info&) { open_list_popover(); }},
        {.button = moxa::Mouse_button::right, .count = 1, .consume = false}));
}

// A null environment is ignored and the previous one kept. The spec is looked up here, so _step()
// and open_list_popover() depend on this having run.
void Click_surface::on_environment(std::shared_ptr<const Environment> env) {
    if (!env)
        return;
    environment = std::move(env);
    spec = param_spec_of(*environment, param);
}

void Click_surface::set_bounds(const Rect& b) {
    bounds = b;
    moxa::set_bounds(recognizers, b);
}

void Click_surface::update(Frame_context& frame) {
    if (!environment)
        return;
    // Read before the events are handled, because _step() computes from it; in the other order a
    // click would step from the previous frame's value. An id past the end of the values counts as
    // 0.
    value = param < frame.values.size() ? frame.values[param] : 0.0;
    moxa::handle_events(recognizers, frame.input);
}

void Click_surface::_step() {
    if (environment)
        send_gesture(environment->edit_context, param, next_step_value(value, spec.kind));
}

void Click_surface::open_list_popover() {
    if (!environment)
        return;
    // Only a choice list has something to list; for other kinds a right click does nothing.
    const auto* list = std::get_if<moxa::Choice_list>(&spec.kind);
    if (!list)
        return;
    // The size has to agree with what list_actions_popover() lays out: five choices give 30 × 5 +
    // 24 = 174. The content function owns a copy of the spec, so it does not reach back into this
    // surface when it runs.
    request_open(environment->popover_slot,
                 Popover_request{
                     .anchor = bounds,
                     .width = 200,
                     .height = static_cast<std::int32_t>(30 * list->choices.size() + 24),
                     .content =
                         [copy = spec](Layout_context context) {
                             return Shared_layouts::list_actions_popover(context.elements(), copy);
                         },
                 });
}

void Click_surface::show_hint() {
    if (environment && environment->tooltip)
        request_hint(*environment, bounds, environment->tooltip(param));
}

// Button_ctrl

Button_ctrl::Button_ctrl(Spec spec)
    : _spec(std::move(spec)), _surface(_spec.control.param, _spec.control.alternate) {}

// Builds both texts anew for each environment. The spec must be fetched before them, and the
// layout comes last because it measures the name and uses the scale.
void Button_ctrl::on_environment(std::shared_ptr<const Environment> environment) {
    if (!environment)
        return;
    _environment = std::move(environment);
    _surface.on_environment(_environment);
    _param = param_spec_of(*_environment, _spec.control.param);

    double name_size = 12;
    switch (_spec.style) {
    case Stepped_style::square_key_above_name:
    case Stepped_style::name_left_key_right:
        name_size = 14.4;
        break;
    case Stepped_style::key_above_name:
        name_size = _spec.name_across ? 13 : 12;
        break;
    default:
        name_size = _spec.name_across ? 11 : 12;
    }
    // The name is its own sample, so block_size() measures exactly the text shown, which
    // _layout_text() relies on for the styles that fit the rectangle to the name.
    _name = std::make_unique<Text>(Text::Spec{
        .align = _spec.style == Stepped_style::name_left_key_right ? Align::start : Align::centre,
        .color = Palette_entry::text,
        .text = std::string(_param.short_name),
        .font = "HostGrotesk_Regular",
        .sample = _param.short_name,
        .size = name_size,
        .tracking = 1.0,
    });
    _name->on_environment(_environment);
    // Stays null when there is an icon; the value text needs no sample, as it is centred in the
    // key's rectangle and never measured.
    _value.reset();
    if (!_spec.icon) {
        const std::uint32_t id = _spec.control.param;
        _value = std::make_unique<Text>(Text::Spec{
            .align = Align::centre,
            .color = Palette_entry::on_accent,
            .text =
                [id](const State_view& state) {
                    if (id >= state.params.size())
                        return std::string{};
                    return param_value_text(state.params[id],
                                            id < state.values.size() ? state.values[id] : 0.0);
                },
            .font = "SourceCodePro_Medium",
            .size = _spec.style == Stepped_style::square_key_above_name ? 20.0
                    : _spec.style == Stepped_style::name_left_key_right ? 14.0
                                                                        : 12.0,
        });
        _value->on_environment(_environment);
    }
    _layout_text();
}

void Button_ctrl::set_bounds(const Rect& bounds) {
    _bounds = bounds;
    _surface.set_bounds(bounds);
    _layout_text();
}

void Button_ctrl::_layout_text() {
    const double e = _environment ? _environment->scale : 1.0;
    const auto [x, y, w, h] = _bounds;
    // The measured width is in design units and needs the scale, while letter spacing is already
    // in layout units. A name 40 wide with six glyphs at spacing 1 and scale 1.5 takes 60 + 5 =
    // 65.
    const double w_name = _name ? _name->block_size().width * e + _name->tracking_extent() : 0.0;
    switch (_spec.style) {
    case Stepped_style::square_key_above_name: {
        // At 100 × 120 and scale 1, m is 76: the key is a square of 68 at (16, 16), and the name
        // starts at 88 with height 10.
        const double m = std::min(w, h) - 24 * e;
        _key = {x + (w - m) / 2 + 4 * e, y + 16 * e, m - 8 * e, m - 8 * e};
        _name_rect = {x + 12 * e, y + m + 12 * e, w - 24 * e, (h - m) / 2 - 12 * e};
        break;
    }
    case Stepped_style::name_left_key_right:
        _key = {x + w / 2 + 24 * e, y + 12 * e, w / 2 - 36 * e, h - 24 * e};
        _name_rect = {x + 12 * e, y + 12 * e, w_name, h - 24 * e};
        break;
    case Stepped_style::name_above_key:
        _key = {x + 6 * e, y + h / 2 - e, w - 12 * e, h / 2 - 6 * e};
        _name_rect = {x + 6 * e, y + 3.5 * e, w - 12 * e, h / 2 - 6 * e};
        break;
    case Stepped_style::key_above_name:
        // The key ends 2 design units above the middle, the distance its shadow is shifted down in
        // draw(), so the shadow stops where the name begins. For h = 60 the key spans 6 to 28 and
        // the name starts at 30.
        _key = {x + 6 * e, y + 6 * e, w - 12 * e, h / 2 - 8 * e};
        _name_rect = _spec.name_across ? Rect{x + 6 * e, y + h / 2, w - 12 * e, h / 2 - 6 * e}
                                       : Rect{x + 12 * e, y + h / 2, w_name, h / 2 - 6 * e};
        break;
    default:
        _key = _name_rect = {};
    }
    _value_rect = _key;
    if (_name)
        _name->set_bounds(_name_rect);
    if (_value)
        _value->set_bounds(_value_rect);
}

void Button_ctrl::update(Frame_context& frame) {
    _surface.update(frame);
    if (_name)
        _name->update(frame);
    if (_value)
        _value->update(frame);
}

void Button_ctrl::draw(const Frame_context& frame) {
    if (!_environment || !frame.canvas)
        return;
    SkCanvas& canvas = *frame.canvas;
    const State_view state = make_state_view(*_environment, frame);
    const Palette& palette = state.palette;
    const double ps = frame.pixel_scale;
    // ps turns layout units into pixels and k turns design units into pixels: with scale 1.5 and
    // pixel scale 2, k is 3 and the lift below is 6 pixels.
    const double k = _environment->scale * ps;
    const SkRect inset =
        to_pixels(_bounds, ps).makeInset(static_cast<float>(1.5 * k), static_cast<float>(1.5 * k));
    const float inset_radius = static_cast<float>(8 * k);

    if (_surface.look.lit())
        fill_round_rect(canvas, inset, inset_radius, hover_highlight(palette[Palette_entry::panel]));
    if (_name)
        _name->draw(frame);

    {
        // Restores the canvas at the end of the block. The last translation is not undone by hand,
        // and without this the veil below would be shifted by the lift.
        SkAutoCanvasRestore restore(&canvas, true);
        const SkRect key = to_pixels(_key, ps);
        const float radius = static_cast<float>(4 * k);
        const float lift = static_cast<float>(2 * k);
        canvas.translate(0, lift);
        fill_rounded_path(canvas, key, radius, palette[Palette_entry::accent_soft]);
        canvas.translate(0, -lift);
        // The face sinks onto its shadow while pressed; what it shows moves with it.
        canvas.translate(0, _surface.look.pressed ? lift : -lift);
        fill_rounded_path(canvas, key, radius, palette[Palette_entry::accent]);
        if (_spec.icon) {
            _icon.set_source(resolve(*_spec.icon, state));
            _icon.draw(canvas, key, static_cast<float>(20 * k),
                       to_sk_color(palette[Palette_entry::key_icon]));
        } else if (_value) {
            _value->draw(frame);
        }
    }

    // Painted last so that it covers name and key alike. The predicate affects drawing only;
    // update() does not consult it.
    if (_spec.enabled && !(*_spec.enabled)(state))
        fill_round_rect(canvas, inset, inset_radius, palette[Palette_entry::dim]);
}

} // namespace zui
