#include "platform/win/view_delegate.h"

#include "platform/win/raster_surface.h"

namespace moxa {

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
    _surface->fit_to_window();
    // A logical width of 0 has no meaningful ratio; 1 keeps the editor's arithmetic finite.
    _scale = _size.width > 0 ? double(_surface->width()) / double(_size.width) : 1.0;
}

void View_delegate::set_paint_dc(void* dc) {
    if (_surface)
        _surface->set_dc(dc);
}

void View_delegate::paint(std::int64_t time, const Frame_input& input, double wheel_x, double wheel_y,
                          Modifier_keys modifiers) {
    if (!_surface)
        return;
    if (SkCanvas* canvas = _surface->begin_frame()) {
        View_context context{time, input, wheel_x, wheel_y, modifiers, canvas, _size, _scale};
        try {
            _draw(context);
        } catch (...) {
            // The frame drawn so far is still presented; a paint never unwinds into the window procedure.
        }
    }
    _surface->present();
}

void View_delegate::send_event(const View_event& event) {
    _on_event(event);
}

} // namespace moxa
