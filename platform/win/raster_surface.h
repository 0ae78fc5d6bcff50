#pragma once
// A software frame buffer the size of a window's client area, drawn by Skia and copied by GDI.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/win/view_context.h"

class SkCanvas;

namespace moxa {

/// [UI thread] Pixels are BGRA, premultiplied, rows top-down, as a 32-bit DIB expects them.
class Raster_surface {
public:
    Raster_surface();
    ~Raster_surface();
    Raster_surface(const Raster_surface&) = delete;
    Raster_surface& operator=(const Raster_surface&) = delete;

    /// Remembers the window (an HWND) and fits the buffer to it.
    void bind(void* window);
    /// Reallocates to the window's client rectangle.
    void fit_to_window();
    /// Pixel size; a failed allocation leaves no pixels until the next successful resize.
    void resize(std::int32_t width, std::int32_t height);
    /// The canvas, cleared to opaque black with the identity matrix; null when there are no pixels.
    SkCanvas* begin_frame();
    /// Copies the whole buffer one-to-one to the paint device context.
    void present();
    void release();
    /// The device context (an HDC) of the paint in progress.
    void set_dc(void* dc);

    /// The client size at the last fit.
    View_size cached_size() const { return _cached_size; }
    std::int32_t width() const;
    std::int32_t height() const;
    std::size_t row_bytes() const;
    /// Null when there are no pixels.
    const std::uint32_t* pixels() const;
    /// The DIB header's height: minus the pixel height, as the rows run top-down.
    std::int32_t header_height() const;

private:
    struct Impl;
    View_size _cached_size;
    std::unique_ptr<Impl> _impl;
};

} // namespace moxa
