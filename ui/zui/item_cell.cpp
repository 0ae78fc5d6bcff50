/*
 * A list row that joins gesture recognisers, an icon and a child label into one element. The
 * environment comes first, because set_bounds and draw use its scale; update then feeds the
 * recognisers, which change the look and run the action, and draw shows the result.
 */
#include "ui/zui/item_cell.h"

#include "ui/zui/drawing.h"

#include "include/core/SkCanvas.h"

#include <utility>

namespace zui {

Item_cell::Item_cell(Spec spec) : _spec(std::move(spec)) {
    _setup_gestures();
    _label = std::make_unique<Text>(Text::Spec{
        .align = Align::start,
        .color = Palette_entry::text,
        .text = _spec.label,
        .font = _spec.font.empty() ? std::string("HostGrotesk_Regular") : _spec.font,
        .size = 13.0,
        .tracking = 0.5,
    });
}

// Clearing first keeps a repeated call from doubling the callbacks. The click callback holds this,
// so the cell must stay at its address.
void Item_cell::_setup_gestures() {
    _recognizers.clear();
    add_hover_and_press(_recognizers, _look);
    _recognizers.push_back(
        moxa::make_click_recognizer({.began = [this](const moxa::Click_recognizer::Info&) { run_action(); }},
                                    {.button = moxa::Mouse_button::left, .count = 1, .consume = false}));
}

// Does nothing outside update, because _frame is set only while the recognisers run.
void Item_cell::run_action() {
    if (_environment && _frame && _spec.action)
        _spec.action(make_action_context(_environment, *_frame));
}

void Item_cell::on_environment(std::shared_ptr<const Environment> environment) {
    _environment = std::move(environment);
    _label->on_environment(_environment);
}

void Item_cell::set_bounds(const Rect& bounds) {
    _bounds = bounds;
    // The scale is applied here, so a new one reaches the label only with the next set_bounds. At
    // scale 1.5 a 200 wide row puts its label 51 units in and makes it 149 wide.
    const double e = _environment ? _environment->scale : 1.0;
    _label->set_bounds({bounds.x + 34 * e, bounds.y, bounds.w - 34 * e, bounds.h});
    moxa::set_bounds(_recognizers, bounds);
}

void Item_cell::update(Frame_context& frame) {
    _frame = &frame;
    moxa::handle_events(_recognizers, frame.input);
    // The frame belongs to the caller, so the pointer must not outlive this call.
    _frame = nullptr;
    _label->update(frame);
}

void Item_cell::draw(const Frame_context& frame) {
    if (!_environment || !frame.canvas)
        return;
    const State_view state = make_state_view(*_environment, frame);
    SkCanvas& canvas = *frame.canvas;
    SkAutoCanvasRestore restore(&canvas, true);
    const double s = frame.pixel_scale;
    // _bounds is in layout units and needs only s; design units need k. With pixel scale 2 and
    // environment scale 1.5, k is 3 and the 30-unit column takes 90 pixels.
    const double k = s * _environment->scale;

    if (_look.lit()) {
        SkPaint paint = fill_paint(hover_highlight(state.palette[Palette_entry::panel]));
        canvas.drawRect(to_pixels(_bounds, s), paint);
    }

    const Insets& p = _spec.icon_padding;
    const SkRect column = SkRect::MakeXYWH(static_cast<float>(_bounds.x * s + p.left * k),
                                           static_cast<float>(_bounds.y * s + p.top * k),
                                           static_cast<float>(30 * k - (p.left + p.right) * k),
                                           static_cast<float>(_bounds.h * s - (p.top + p.bottom) * k));
    // Resolved on each draw, since the text can depend on the state.
    _icon.set_source(resolve(_spec.icon, state));
    _icon.draw(canvas, column, 0.0f, to_sk_color(state.palette[Palette_entry::accent]));

    _label->draw(frame);
}

Item_cell* make_item_cell(Layout::Ui_elements elements, Item_cell::Spec spec) {
    return elements.add<Item_cell>(std::move(spec));
}

} // namespace zui
