#pragma once
// A software frame buffer the size of a window's client area, drawn by Skia and copied by GDI.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/win/view_context.h"

class SkCanvas;

namespace moxa {

/// [UI thread] Pixels are BGRA, premultiplied, rows top-down, as a 32-bit DIB expects them. It keeps the
/// window's picture, so that a frame draws only what changed and only that is copied: a frame drawn in
/// whole goes into a second buffer and is compared with the picture.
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
    /// Pixel size; the picture starts opaque black, with nothing left to copy. A failed allocation
    /// leaves no pixels until the next successful resize.
    void resize(std::int32_t width, std::int32_t height);

    /// The whole window, for one frame: cleared to opaque black with the identity matrix. Null when there
    /// are no pixels.
    SkCanvas* draw_all();
    /// This part of the picture, for a frame that draws only parts (one call each): clipped to it and
    /// cleared there. Null when there are no pixels, the part lies outside them or the frame draws all.
    SkCanvas* draw_part(const Pixel_rect& part);
    /// Ends the frame's drawing: the parts it changed join those still to be copied. A frame drawn in
    /// whole becomes the picture, and only the pixels that differ from the old one count as changed.
    void end_frame();
    /// Whether a frame has drawn the whole picture since the last resize: until one has, a frame that
    /// draws only parts leaves the rest black.
    bool has_picture() const;
    /// The parts changed since they were last taken, for the window to invalidate.
    std::vector<Pixel_rect> take_changed();
    /// Copies these parts of the picture one-to-one to the paint device context.
    void present(std::span<const Pixel_rect> parts);
    void release();
    /// The device context (an HDC) of the paint in progress.
    void set_dc(void* dc);

    /// The client size at the last fit.
    View_size cached_size() const { return _cached_size; }
    std::int32_t width() const;
    std::int32_t height() const;
    std::size_t row_bytes() const;
    /// The picture; null when there are no pixels.
    const std::uint32_t* pixels() const;
    /// The DIB header's height: minus the pixel height, as the rows run top-down.
    std::int32_t header_height() const;

    /// What the surface has done since it was made, for tests and measurements.
    struct Counts {
        std::uint64_t drawn_frames = 0;  ///< frames that asked for a canvas
        std::uint64_t drawn_pixels = 0;  ///< the area those canvases were cleared and clipped to
        std::uint64_t copies = 0;        ///< presents that copied pixels
        std::uint64_t copied_pixels = 0; ///< the pixels those presents copied
    };
    const Counts& counts() const { return _counts; }

private:
    struct Impl;
    View_size _cached_size;
    Counts _counts;
    std::unique_ptr<Impl> _impl;
};

/// The parts in which two pictures of width x height differ (rows of `stride` pixels): for each run of
/// rows that differ, the columns that do, split where at least `gap` equal columns lie between them.
std::vector<Pixel_rect> changed_parts(const std::uint32_t* before, const std::uint32_t* after,
                                      std::int32_t width, std::int32_t height, std::size_t stride,
                                      std::int32_t gap = 32);

} // namespace moxa
