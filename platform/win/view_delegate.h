#pragma once
// The meeting point of the editor window and the format adapter that shows the editor.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/win/pointer_event.h"
#include "platform/win/view_context.h"
#include "platform/win/view_event.h"

namespace moxa {

class Raster_surface;

/// Made by the adapter, shared with the window. [UI thread], except send_event.
class View_delegate {
public:
    using Draw_callback = std::function<void(View_context&)>;
    using Event_callback = std::function<void(const View_event&)>;

    View_delegate(View_size size, Draw_callback draw, Event_callback on_event);
    ~View_delegate();
    View_delegate(const View_delegate&) = delete;
    View_delegate& operator=(const View_delegate&) = delete;

    View_size size() const { return _size; }
    /// Surface pixel width over logical width; 1.0 without a surface or with a logical width of 0.
    double scale() const { return _scale; }

    /// Takes the window's surface and fits it to the window.
    void set_surface(std::unique_ptr<Raster_surface> surface);
    Raster_surface* surface() const { return _surface.get(); }
    /// Called after the window was resized. Negative sizes are ignored.
    void resize(View_size size);
    /// The device context (an HDC) of the paint in progress.
    void set_paint_dc(void* dc);
    /// One frame: the draw callback, which draws what changed into the surface (View_context). A frame
    /// that throws keeps what it drew, and the exception goes no further.
    void run_frame(std::int64_t time, const Frame_input& input, double wheel_x, double wheel_y,
                   Modifier_keys modifiers);
    /// The parts of the window that frames changed since the last call, in pixels.
    std::vector<Pixel_rect> take_changed();
    /// Copies these parts of the picture to the paint device context.
    void present(std::span<const Pixel_rect> parts);
    /// [any thread] Calls the event callback on the calling thread.
    void send_event(const View_event& event);

private:
    void _refit();

    View_size _size;
    double _scale = 1.0;
    Draw_callback _draw;
    Event_callback _on_event;
    std::unique_ptr<Raster_surface> _surface;
};

} // namespace moxa
