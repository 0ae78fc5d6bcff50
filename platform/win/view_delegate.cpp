/*
 * Runs the editor's frames against a Raster_surface that the delegate owns. run_frame builds a
 * View_context for the one frame, the draw callback asks it for a canvas through draw_all or
 * draw_part, and end_frame then closes the frame on the surface. The painting calls forward to the
 * same surface and do nothing until set_surface has supplied one.
 */
#include "platform/win/view_delegate.h"

#include "platform/win/raster_surface.h"

namespace moxa {

SkCanvas* View_context::draw_all() {
    if (!canvas && surface)
        canvas = surface->draw_all();
    return canvas;
}

SkCanvas* View_context::draw_part(const Pixel_rect& part) {
    // Asks the surface again on each call, where draw_all keeps the canvas it already has; a
    // draw_all after this returns the canvas left here.
    canvas = surface ? surface->draw_part(part) : nullptr;
    return canvas;
}

View_delegate::View_delegate(View_size size, Draw_callback draw, Event_callback on_event)
    : _size(size), _draw(std::move(draw)), _on_event(std::move(on_event)) {}

View_delegate::~View_delegate() {
    if (_surface)
        _surface->release();
    _surface.reset();
}

void View_delegate::set_surface(std::unique_ptr<Raster_surface> surface) {
    if (_surface)
        _surface->release();
    _surface = std::move(surface);
    _refit();
}

void View_delegate::resize(View_size size) {
    if (size.width < 0 || size.height < 0)
        return;
    _size = size;
    _refit();
}

void View_delegate::_refit() {
    if (!_surface)
        return;
    // Must come before the ratio, which reads the fitted pixel width: 1200 pixels over a logical
    // width of 800 give 1.5.
    _surface->fit_to_window();
    // A logical width of 0 has no meaningful ratio; 1 keeps the editor's arithmetic finite.
    _scale = _size.width > 0 ? double(_surface->width()) / double(_size.width) : 1.0;
}

void View_delegate::set_paint_dc(void* dc) {
    if (_surface)
        _surface->set_dc(dc);
}

void View_delegate::run_frame(std::int64_t time, const Frame_input& input, double wheel_x, double wheel_y,
                              Modifier_keys modifiers) {
    if (!_surface)
        return;
    View_context context{time, input, wheel_x, wheel_y, modifiers, nullptr, _size, _scale, _surface.get()};
    try {
        _draw(context);
    } catch (...) {
        // What the frame drew so far still reaches the window; a frame never unwinds into the window
        // procedure.
    }
    _surface->end_frame();
}

std::vector<Pixel_rect> View_delegate::take_changed() {
    return _surface ? _surface->take_changed() : std::vector<Pixel_rect>{};
}

void View_delegate::present(std::span<const Pixel_rect> parts) {
    if (_surface)
        _surface->present(parts);
}

void View_delegate::send_event(const View_event& event) {
    _on_event(event);
}

} // namespace moxa
