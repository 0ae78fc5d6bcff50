/*
 * Turns pointer input into a button's clicks, hints and pop-overs, and draws the look that its
 * style and the state ask for. The constructor sets up the recognisers; environment and bounds
 * arrive later by their own calls, and without an environment update and draw do nothing. Update
 * runs the recognisers, whose callbacks reach the running frame through a pointer set just for
 * that time. Draw resolves content and colours from the state again and reads the press state that
 * the recognisers share.
 */
#include "ui/zui/button.h"

#include "ui/zui/drawing.h"

#include "include/core/SkCanvas.h"

#include <utility>

namespace zui {

Button::Button(Spec spec) : _spec(std::move(spec)) {
    _setup_gestures();
    // Only a fixed label can get its text here; one given as a function needs a state and waits
    // for the first draw.
    if (const auto* label = std::get_if<Text_source>(&_spec.content)) {
        if (const auto* text = std::get_if<std::string>(label)) {
            _label = _resolve_text(*text);
            _shown = *text;
        }
    }
}

// The callbacks capture this, so the button must keep its address while they can run. Their list
// is the last member declared and so the first destroyed.
void Button::_setup_gestures() {
    _recognizers.clear();
    add_hover_and_press(_recognizers, _look);
    add_hint_dwell(
        _recognizers, [this] { _show_hint(); }, _environment);
    _recognizers.push_back(
        moxa::make_click_recognizer({.began =
                                         [this](const moxa::Click_recognizer::Info&) {
                                             // The action's context is built from the frame being
                                             // updated, so a click arriving without one does
                                             // nothing.
                                             if (_environment && _frame && _spec.action)
                                                 _spec.action(make_action_context(_environment, *_frame));
                                         }},
                                    {.button = moxa::Mouse_button::left, .count = 1, .consume = false}));
    if (_spec.popover) {
        _recognizers.push_back(moxa::make_click_recognizer(
            {.began =
                 [this](const moxa::Click_recognizer::Info&) {
                     if (_environment)
                         request_open(_environment->popover_slot,
                                      Popover_request{_bounds, _spec.popover->width, _spec.popover->height,
                                                      _spec.popover->content});
                 }},
            {.button = moxa::Mouse_button::right, .count = 1, .consume = false}));
    }
}

void Button::_show_hint() {
    if (!_environment || !_frame)
        return;
    // Resolved at the moment of showing, so a hint given as a function follows the current state;
    // an empty one requests nothing.
    const std::string text = resolve(_spec.hint, make_state_view(*_environment, *_frame));
    if (!text.empty())
        request_hint(*_environment, _bounds, text);
}

std::unique_ptr<Text> Button::_resolve_text(const std::string& label) const {
    const bool title = _spec.style == Button_style::title;
    // The colour function asks this button on use, so a press or a change of active needs no new
    // text. The text must not outlive the button.
    return std::make_unique<Text>(Text::Spec{
        .align = Align::centre,
        .color = [this](const State_view& state) { return state_color(state, _spec.active(state)); },
        .text = label,
        .font = title ? "GT_Maru_Mono_Regular_Oblique" : "GT_Maru_Mono_Regular",
        .sample = label,
        .size = _spec.font_size.value_or(title ? 18.0 : 12.0),
    });
}

Color Button::state_color(const State_view& state, bool active) const {
    const auto pick = [&](Palette_entry on, Palette_entry off) {
        const Color c = state.palette[active ? on : off];
        return _look.pressed ? with_alpha(c, 200) : c;
    };
    switch (_spec.style) {
    case Button_style::raised_key:
        // A raised key shows a press by moving and its active state by the face, so neither alters
        // the content colour.
        return state.palette[std::holds_alternative<Icon_source>(_spec.content) ? Palette_entry::key_icon
                                                                                : Palette_entry::on_accent];
    case Button_style::plain:
        return pick(Palette_entry::accent, Palette_entry::muted);
    case Button_style::pill:
        return pick(Palette_entry::on_accent, Palette_entry::accent);
    case Button_style::title:
        return pick(Palette_entry::text, Palette_entry::secondary);
    }
    return state.palette[Palette_entry::text];
}

void Button::on_environment(std::shared_ptr<const Environment> environment) {
    // A null environment is ignored and the former one stays in use.
    if (!environment)
        return;
    _environment = std::move(environment);
    if (_label)
        _label->on_environment(_environment);
}

void Button::set_bounds(const Rect& bounds) {
    _bounds = bounds;
    moxa::set_bounds(_recognizers, bounds);
    if (_label)
        _label->set_bounds(bounds);
}

void Button::update(Frame_context& frame) {
    // A hidden button passes no input to its recognisers, so it cannot be clicked.
    if (!_environment || !_spec.shown(make_state_view(*_environment, frame)))
        return;
    _frame = &frame;
    moxa::handle_events(_recognizers, frame.input);
    _frame = nullptr;
}

void Button::draw(const Frame_context& frame) {
    if (!_environment || !frame.canvas)
        return;
    const State_view state = make_state_view(*_environment, frame);
    if (!_spec.shown(state))
        return;
    const bool active = _spec.active(state);
    SkCanvas& canvas = *frame.canvas;
    SkAutoCanvasRestore restore(&canvas, true);

    const double s = frame.pixel_scale;
    // Bounds need only the pixel scale, while padding is in design units and needs the
    // environment's scale too. With x 10, left padding 4, pixel scale 2 and environment scale 1.5,
    // k is 3 and the inner left edge is 20 + 12 = 32.
    const double k = s * _environment->scale;
    const Insets& p = _spec.padding;
    const SkRect inner = SkRect::MakeXYWH(static_cast<float>(_bounds.x * s + p.left * k),
                                          static_cast<float>(_bounds.y * s + p.top * k),
                                          static_cast<float>(_bounds.w * s - (p.left + p.right) * k),
                                          static_cast<float>(_bounds.h * s - (p.top + p.bottom) * k));

    switch (_spec.style) {
    case Button_style::raised_key: {
        const float lift = static_cast<float>(2 * k);
        const float radius = static_cast<float>(3 * k);
        // With k of 2 the shadow lies 4 pixels down and the resting face 4 pixels up; a pressed
        // face also lies 4 down and covers the shadow. The shadow's shift is undone first so that
        // the face's counts from the original place.
        canvas.translate(0, lift);
        fill_rounded_path(canvas, inner, radius,
                          state.palette[active ? Palette_entry::accent_soft : Palette_entry::surface]);
        canvas.translate(0, -lift);
        // The face rises above its shadow at rest and sinks onto it while pressed; the content moves with it.
        canvas.translate(0, _look.pressed ? lift : -lift);
        fill_rounded_path(canvas, inner, radius,
                          state.palette[active ? Palette_entry::accent : Palette_entry::accent_soft]);
        break;
    }
    case Button_style::pill:
        fill_round_rect(canvas, inner, inner.height() / 2,
                        state.palette[active ? Palette_entry::accent : Palette_entry::pill]);
        break;
    default:
        break;
    }

    if (const auto* label = std::get_if<Text_source>(&_spec.content)) {
        std::string text = resolve(*label, state);
        // A text is rebuilt only when its string changes. The second test serves a function whose
        // first result is empty, which equals the initial _shown though no text exists yet. A new
        // text has missed the earlier environment and bounds calls, so both are repeated.
        if (text != _shown || !_label) {
            _label = _resolve_text(text);
            _label->on_environment(_environment);
            _label->set_bounds(_bounds);
            _shown = std::move(text);
        }
        _label->draw(frame);
    } else {
        const auto& icon = std::get<Icon_source>(_spec.content);
        _icon.set_source(resolve(icon.svg, state));
        const bool margined = _spec.style == Button_style::raised_key || _spec.style == Button_style::pill;
        _icon.draw(canvas, inner, margined ? static_cast<float>(7 * k) : 0.0f,
                   to_sk_color(state_color(state, active)));
    }
}

void toggle_param(const Action_context& context, unsigned param) {
    // An id beyond the values counts as off, so the gesture then sends 1.
    const double v = param < context.values.size() ? context.values[param] : 0.0;
    send_gesture(context.edit_context, param, v < 0.5 ? 1.0 : 0.0);
}

namespace Buttons {

Ui_element* minimal_power(Layout::Ui_elements elements, unsigned param, double size) {
    return elements.add<Button>(Button::Spec{
        .content = Icon_source{std::string(icons::power_icon)},
        .active =
            [param](const State_view& state) {
                // The threshold matches toggle_param: an icon drawn active is one that a click
                // turns off.
                return param < state.values.size() && state.values[param] >= 0.5;
            },
        .action = [param](const Action_context& context) { toggle_param(context, param); },
        .style = Button_style::plain,
        .padding = {size, size, size, size},
        .hint =
            [param](const State_view& state) {
                std::string text = state.tooltip ? state.tooltip(param) : std::string{};
                return text.empty() ? std::string("Enabled") : text;
            },
    });
}

} // namespace Buttons

} // namespace zui
