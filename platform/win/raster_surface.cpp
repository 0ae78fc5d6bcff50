#include "platform/win/raster_surface.h"

#include "platform/win/win32.h"

#include "include/core/SkBitmap.h"
#include "include/core/SkCanvas.h"
#include "include/core/SkSurface.h"

namespace moxa {

struct Raster_surface::Impl {
    HWND window = nullptr;
    HDC dc = nullptr;
    SkBitmap bitmap;
    sk_sp<SkSurface> surface;
    BITMAPINFO info{};
    std::int32_t width = 0;
    std::int32_t height = 0;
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
    s.surface.reset();
    s.bitmap.reset();
    const auto info = SkImageInfo::Make(width, height, kBGRA_8888_SkColorType, kPremul_SkAlphaType);
    if (width > 0 && height > 0 && s.bitmap.tryAllocPixels(info, std::size_t(width) * 4))
        s.surface = SkSurface::MakeRasterDirect(info, s.bitmap.getPixels(), s.bitmap.rowBytes());
    if (!s.surface)
        s.bitmap.reset();
    s.info = BITMAPINFO{};
    s.info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    s.info.bmiHeader.biWidth = width;
    s.info.bmiHeader.biHeight = -height; // rows top-down
    s.info.bmiHeader.biPlanes = 1;
    s.info.bmiHeader.biBitCount = 32;
    s.info.bmiHeader.biCompression = BI_RGB;
}

SkCanvas* Raster_surface::begin_frame() {
    if (!_impl->surface)
        return nullptr;
    SkCanvas* canvas = _impl->surface->getCanvas();
    // A frame that threw may have left saves and clips behind; each frame starts from a bare canvas.
    canvas->restoreToCount(1);
    canvas->resetMatrix();
    canvas->drawColor(SkColor{0xFF000000}, SkBlendMode::kSrc);
    return canvas;
}

void Raster_surface::present() {
    const Impl& s = *_impl;
    if (!s.dc || !s.bitmap.getPixels())
        return;
    StretchDIBits(s.dc, 0, 0, s.width, s.height, 0, 0, s.width, s.height, s.bitmap.getPixels(), &s.info,
                  DIB_RGB_COLORS, SRCCOPY);
}

void Raster_surface::release() {
    if (!_impl)
        return;
    _impl->surface.reset();
    _impl->bitmap.reset();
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
    return _impl->bitmap.rowBytes();
}
const std::uint32_t* Raster_surface::pixels() const {
    return static_cast<const std::uint32_t*>(_impl->bitmap.getPixels());
}
std::int32_t Raster_surface::header_height() const {
    return _impl->info.bmiHeader.biHeight;
}

} // namespace moxa
