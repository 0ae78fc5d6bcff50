#pragma once
// Helpers for tests that drive real windows: message pumping with a deadline, a host window, pixels.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/win32.h"

namespace moxa::test {

/// Dispatches this thread's messages until the condition holds or the deadline passes.
inline bool pump_until(const std::function<bool()>& done,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

/// The handles this process holds. Wine's GetProcessHandleCount answers 0, so every value a handle can
/// take is asked about in turn.
inline unsigned long process_handle_count() {
    DWORD reported = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &reported) && reported > 0)
        return reported;
    unsigned long count = 0;
    for (ULONG_PTR value = 4; value < 0x10000; value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags))
            ++count;
    }
    return count;
}

/// Test programs run side by side on one display. Those that show windows, move the pointer or read the
/// screen take this for the test's life, so that no other program's window covers theirs.
class Desktop_lock {
public:
    Desktop_lock() : _mutex(CreateMutexW(nullptr, FALSE, L"pelmot_test_desktop")) {
        WaitForSingleObject(_mutex, 300'000);
    }
    ~Desktop_lock() {
        ReleaseMutex(_mutex);
        CloseHandle(_mutex);
    }
    Desktop_lock(const Desktop_lock&) = delete;
    Desktop_lock& operator=(const Desktop_lock&) = delete;

private:
    HANDLE _mutex;
};

/// A visible top-level window standing in for the host's.
class Host_window {
public:
    Host_window(int width = 400, int height = 300, int x = 20, int y = 20) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"pelmot_test_host";
        wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        RegisterClassW(&wc);
        _window = CreateWindowExW(0, L"pelmot_test_host", L"host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, x,
                                  y, width, height, nullptr, nullptr, nullptr, nullptr);
        ShowWindow(_window, SW_SHOW);
        UpdateWindow(_window);
    }
    ~Host_window() { DestroyWindow(_window); }
    Host_window(const Host_window&) = delete;
    Host_window& operator=(const Host_window&) = delete;
    HWND get() const { return _window; }

private:
    HWND _window = nullptr;
};

/// RGB of a window and its frame, row by row, as the window drew itself: read from the window's own
/// device context, so that another program's window in front of it does not change the picture.
struct Screen_pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> bgra;

    std::uint32_t rgb(int x, int y) const {
        return bgra[std::size_t(y) * std::size_t(width) + std::size_t(x)] & 0xFFFFFF;
    }
};

inline Screen_pixels capture_window(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    Screen_pixels out;
    out.width = r.right - r.left;
    out.height = r.bottom - r.top;
    out.bgra.assign(std::size_t(out.width) * std::size_t(out.height), 0);
    HDC source = GetWindowDC(window);
    HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = out.width;
    info.bmiHeader.biHeight = -out.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, out.width, out.height, source, 0, 0, SRCCOPY);
    GdiFlush();
    std::copy_n(static_cast<const std::uint32_t*>(bits), out.bgra.size(), out.bgra.begin());
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, source);
    return out;
}

constexpr std::uint32_t rgb_of(int r, int g, int b) {
    return std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b);
}

} // namespace moxa::test

#include <cstdio>

namespace moxa::test {

/// Writes the pixels as a 32-bit BMP, for looking at a window outside the test.
inline bool save_bmp(const Screen_pixels& pixels, const std::wstring& path) {
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file)
        return false;
    const std::uint32_t data_size = std::uint32_t(pixels.bgra.size() * 4);
    BITMAPFILEHEADER fh{};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    fh.bfSize = fh.bfOffBits + data_size;
    BITMAPINFOHEADER ih{};
    ih.biSize = sizeof(BITMAPINFOHEADER);
    ih.biWidth = pixels.width;
    ih.biHeight = -pixels.height;
    ih.biPlanes = 1;
    ih.biBitCount = 32;
    ih.biCompression = BI_RGB;
    std::fwrite(&fh, sizeof fh, 1, file);
    std::fwrite(&ih, sizeof ih, 1, file);
    std::fwrite(pixels.bgra.data(), 1, data_size, file);
    std::fclose(file);
    return true;
}

} // namespace moxa::test
