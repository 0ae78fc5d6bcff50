/*
 * Keeps a window's picture in memory, lets Skia draw into it and copies changed rectangles to a
 * device context with GDI. A frame runs from draw_all or draw_part calls to end_frame, which adds
 * its changes to a pending list; take_changed empties that list, and present copies whichever
 * parts it is then given. Whole frames normally go into a spare buffer that is compared with the
 * picture and swapped with it, while partial frames draw on the picture itself. Resizing drops the
 * frame in progress, the pending changes and both buffers' contents.
 */
#include "platform/win/raster_surface.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/win/win32.h"

#include "include/core/SkBitmap.h"
#include "include/core/SkCanvas.h"
#include "include/core/SkSurface.h"

namespace moxa {

namespace {

// More parts than this are copied as the one rectangle round them: each copy has a cost of its own.
constexpr std::size_t most_parts = 32;

/// Pixels and the Skia surface that draws straight into them.
struct Buffer {
    SkBitmap bitmap;
    sk_sp<SkSurface> surface;

    bool allocate(const SkImageInfo& info) {
        // The surface draws into the bitmap's memory, so reset lets go of it first. A zero width
        // or height leaves both empty and returns false. Rows are allocated without padding, which
        // present relies on when it steps through the picture by width.
        reset();
        if (info.width() > 0 && info.height() > 0 && bitmap.tryAllocPixels(info, info.minRowBytes()))
            surface = SkSurface::MakeRasterDirect(info, bitmap.getPixels(), bitmap.rowBytes());
        if (!surface)
            bitmap.reset();
        return surface != nullptr;
    }
    void reset() {
        surface.reset();
        bitmap.reset();
    }
    const std::uint32_t* pixels() const { return static_cast<const std::uint32_t*>(bitmap.getPixels()); }
};

enum class Drawing { none, all, parts };

// Needs at least one part, as it starts from parts[0]; add_changed calls it only with more than
// most_parts.
Pixel_rect bounds_of(std::span<const Pixel_rect> parts) {
    std::int32_t left = parts[0].x, top = parts[0].y;
    std::int32_t right = left + parts[0].width, bottom = top + parts[0].height;
    for (const Pixel_rect& p : parts) {
        left = std::min(left, p.x);
        top = std::min(top, p.y);
        right = std::max(right, p.x + p.width);
        bottom = std::max(bottom, p.y + p.height);
    }
    return {left, top, right - left, bottom - top};
}

/// The part of r inside a width x height picture; empty when none is.
Pixel_rect clipped(const Pixel_rect& r, std::int32_t width, std::int32_t height) {
    // For example, {-5, 10, 20, 10} in a 100 x 15 picture spans x from 0 to 15 and y from 10 to
    // 15, giving {0, 10, 15, 5}. Callers test only the width of the result, since an empty one has
    // no width either.
    const std::int32_t left = std::max(r.x, 0), top = std::max(r.y, 0);
    const std::int32_t right = std::min(r.x + r.width, width), bottom = std::min(r.y + r.height, height);
    return right > left && bottom > top ? Pixel_rect{left, top, right - left, bottom - top} : Pixel_rect{};
}

} // namespace

struct Raster_surface::Impl {
    HWND window = nullptr;
    HDC dc = nullptr;
    SkImageInfo image;
    Buffer picture; // what the window shows, once the changed parts are copied
    Buffer spare;   // where a frame drawn in whole goes, made on first use
    BITMAPINFO info{};
    std::int32_t width = 0;
    std::int32_t height = 0;
    Drawing drawing = Drawing::none;
    // Set by a finished whole frame and cleared by resize; partial frames leave it as it is.
    bool pictured = false;
    SkCanvas* canvas = nullptr;
    std::vector<Pixel_rect> parts;   // of the frame drawing them
    std::vector<Pixel_rect> changed; // not yet taken

    // With 30 parts pending, 3 more make 33 and collapse into one rectangle. That may take in
    // unchanged pixels, which costs copying but shows nothing wrong, because the picture holds the
    // right pixels there too.
    void add_changed(std::span<const Pixel_rect> more) {
        changed.insert(changed.end(), more.begin(), more.end());
        if (changed.size() > most_parts)
            changed = {bounds_of(changed)};
    }
};

Raster_surface::Raster_surface() : _impl(std::make_unique<Impl>()) {}

Raster_surface::~Raster_surface() {
    release();
}

void Raster_surface::bind(void* window) {
    _impl->window = static_cast<HWND>(window);
    fit_to_window();
}

void Raster_surface::fit_to_window() {
    RECT client{};
    // Without a window, or when its size cannot be read, the buffer becomes 0 x 0 and draw calls
    // return null.
    if (!_impl->window || !GetClientRect(_impl->window, &client))
        client = RECT{};
    const std::int32_t width = client.right - client.left;
    const std::int32_t height = client.bottom - client.top;
    resize(width, height);
    _cached_size = View_size{width, height};
}

void Raster_surface::resize(std::int32_t width, std::int32_t height) {
    Impl& s = *_impl;
    s.width = width;
    s.height = height;
    s.drawing = Drawing::none;
    s.pictured = false;
    // The canvas belongs to a surface that is about to be replaced, so the pointer must not
    // outlive it.
    s.canvas = nullptr;
    s.changed.clear();
    // The spare has the old size; draw_all allocates it again when a whole frame needs it.
    s.spare.reset();
    s.image = SkImageInfo::Make(width, height, kBGRA_8888_SkColorType, kPremul_SkAlphaType);
    if (s.picture.allocate(s.image))
        s.picture.bitmap.eraseColor(SkColor{0xFF000000});
    s.info = BITMAPINFO{};
    s.info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    s.info.bmiHeader.biWidth = width;
    s.info.bmiHeader.biHeight = -height; // rows top-down
    s.info.bmiHeader.biPlanes = 1;
    s.info.bmiHeader.biBitCount = 32;
    s.info.bmiHeader.biCompression = BI_RGB;
}

SkCanvas* Raster_surface::draw_all() {
    Impl& s = *_impl;
    if (!s.picture.surface)
        return nullptr;
    // Without room for a second buffer the frame draws over the picture, and all of it counts as changed.
    const bool spare = s.spare.surface || s.spare.allocate(s.image);
    s.canvas = (spare ? s.spare : s.picture).surface->getCanvas();
    // A frame that threw may have left saves and clips behind; each frame starts from a bare canvas.
    s.canvas->restoreToCount(1);
    s.canvas->resetMatrix();
    // kSrc replaces the pixels instead of blending, which matters because a swapped spare still
    // holds an older picture.
    s.canvas->drawColor(SkColor{0xFF000000}, SkBlendMode::kSrc);
    s.drawing = Drawing::all;
    ++_counts.drawn_frames;
    _counts.drawn_pixels += std::uint64_t(s.width) * std::uint64_t(s.height);
    return s.canvas;
}

SkCanvas* Raster_surface::draw_part(const Pixel_rect& part) {
    Impl& s = *_impl;
    const Pixel_rect p = clipped(part, s.width, s.height);
    if (!s.picture.surface || s.drawing == Drawing::all || p.width <= 0)
        return nullptr;
    // The first part of a frame discards the list left by the previous one; later calls add to it.
    if (s.drawing == Drawing::none)
        s.parts.clear();
    s.parts.push_back(p);
    s.canvas = s.picture.surface->getCanvas();
    s.canvas->restoreToCount(1);
    s.canvas->resetMatrix();
    // The clip goes on top of this save, so the restoreToCount(1) of the next part or of end_frame
    // removes it. Without it, clips would intersect and a second, separate part would draw
    // nothing.
    s.canvas->save();
    s.canvas->clipRect(SkRect::Make(SkIRect::MakeXYWH(p.x, p.y, p.width, p.height)));
    s.canvas->drawColor(SkColor{0xFF000000}, SkBlendMode::kSrc);
    if (s.drawing == Drawing::none)
        ++_counts.drawn_frames;
    s.drawing = Drawing::parts;
    _counts.drawn_pixels += std::uint64_t(p.width) * std::uint64_t(p.height);
    return s.canvas;
}

void Raster_surface::end_frame() {
    Impl& s = *_impl;
    if (s.canvas)
        s.canvas->restoreToCount(1);
    s.canvas = nullptr;
    // Resetting the mode here means that a second call without new drawing adds no changes.
    const Drawing drawing = std::exchange(s.drawing, Drawing::none);
    s.pictured = s.pictured || drawing == Drawing::all;
    if (drawing == Drawing::parts) {
        s.add_changed(s.parts);
    } else if (drawing == Drawing::all && s.spare.surface) {
        // Compared before the swap, while picture still holds the old pixels. Both buffers were
        // allocated from the same image info, so one stride serves both.
        const std::vector<Pixel_rect> parts = changed_parts(s.picture.pixels(), s.spare.pixels(), s.width,
                                                            s.height, s.picture.bitmap.rowBytesAsPixels());
        std::swap(s.picture, s.spare);
        s.add_changed(parts);
    } else if (drawing == Drawing::all) {
        // The frame was drawn over the old picture, so nothing is left to compare with.
        const Pixel_rect all{0, 0, s.width, s.height};
        s.add_changed({&all, 1});
    }
}

bool Raster_surface::has_picture() const {
    return _impl->pictured;
}

std::vector<Pixel_rect> Raster_surface::take_changed() {
    return std::exchange(_impl->changed, {});
}

void Raster_surface::present(std::span<const Pixel_rect> parts) {
    const Impl& s = *_impl;
    if (!s.dc || !s.picture.pixels())
        return;
    for (const Pixel_rect& part : parts) {
        const Pixel_rect p = clipped(part, s.width, s.height);
        if (p.width <= 0)
            continue;
        // The part's rows as an image of their own, copied in their full height: where the rows of a
        // source rectangle start differs between top-down and bottom-up images, and between systems.
        BITMAPINFO rows = s.info;
        rows.bmiHeader.biHeight = -p.height;
        // The source pointer already starts at the part's first row, so the source y is 0 while x
        // still counts from the picture's left edge. A part {10, 20, 30, 5} starts at row 20, has
        // a header height of -5 and is read from (10, 0).
        StretchDIBits(s.dc, p.x, p.y, p.width, p.height, p.x, 0, p.width, p.height,
                      s.picture.pixels() + std::size_t(p.y) * std::size_t(s.width), &rows, DIB_RGB_COLORS,
                      SRCCOPY);
        ++_counts.copies;
        _counts.copied_pixels += std::uint64_t(p.width) * std::uint64_t(p.height);
    }
}

void Raster_surface::release() {
    if (!_impl)
        return;
    // With no canvas and no drawing mode, a later end_frame touches neither of the freed buffers.
    // The window, size and device context stay, and present returns early while there are no
    // pixels.
    _impl->canvas = nullptr;
    _impl->drawing = Drawing::none;
    _impl->spare.reset();
    _impl->picture.reset();
}

void Raster_surface::set_dc(void* dc) {
    _impl->dc = static_cast<HDC>(dc);
}

std::int32_t Raster_surface::width() const {
    return _impl->width;
}
std::int32_t Raster_surface::height() const {
    return _impl->height;
}
std::size_t Raster_surface::row_bytes() const {
    return _impl->picture.bitmap.rowBytes();
}
const std::uint32_t* Raster_surface::pixels() const {
    return _impl->picture.pixels();
}
std::int32_t Raster_surface::header_height() const {
    return _impl->info.bmiHeader.biHeight;
}

// Finds each run of differing rows, merges the differing columns of its rows, then cuts those
// columns into rectangles as tall as the run. If row 5 differs at column 2 and row 6 at column
// 100, a gap of 32 gives {2, 5, 1, 2} and {100, 5, 1, 2}. Null pictures or an empty size give no
// parts.
std::vector<Pixel_rect> changed_parts(const std::uint32_t* before, const std::uint32_t* after,
                                      std::int32_t width, std::int32_t height, std::size_t stride,
                                      std::int32_t gap) {
    std::vector<Pixel_rect> parts;
    if (!before || !after || width <= 0 || height <= 0)
        return parts;
    const std::size_t row_bytes = std::size_t(width) * sizeof(std::uint32_t);
    const auto row_differs = [&](std::int32_t y) {
        // Compares width pixels only, so padding at the end of a longer stride is ignored.
        return std::memcmp(before + std::size_t(y) * stride, after + std::size_t(y) * stride, row_bytes) != 0;
    };
    std::vector<bool> column_differs(static_cast<std::size_t>(width));
    for (std::int32_t y = 0; y < height;) {
        if (!row_differs(y)) {
            ++y;
            continue;
        }
        const std::int32_t top = y;
        // The flags are shared by all runs, so columns from the run above must be cleared.
        std::fill(column_differs.begin(), column_differs.end(), false);
        for (; y < height && row_differs(y); ++y) {
            const std::uint32_t* a = before + std::size_t(y) * stride;
            const std::uint32_t* b = after + std::size_t(y) * stride;
            for (std::int32_t x = 0; x < width; ++x)
                if (a[x] != b[x])
                    column_differs[std::size_t(x)] = true;
        }
        for (std::int32_t x = 0; x < width;) {
            if (!column_differs[std::size_t(x)]) {
                ++x;
                continue;
            }
            const std::int32_t left = x;
            std::int32_t right = x;
            // Extends the part until gap equal columns follow one another or the row ends; right
            // stays at the last differing column, so the trailing equal ones are left out. With a
            // gap of 2 and columns 3, 4 and 8 differing, it stops after column 6, giving a part of
            // width 2 at 3 and another at 8. gap must be at least 1, or x would not advance.
            for (std::int32_t equal = 0; x < width && equal < gap; ++x) {
                if (column_differs[std::size_t(x)]) {
                    right = x;
                    equal = 0;
                } else {
                    ++equal;
                }
            }
            parts.push_back({left, top, right - left + 1, y - top});
        }
    }
    return parts;
}

} // namespace moxa
