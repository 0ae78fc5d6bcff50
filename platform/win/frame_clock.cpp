#include "platform/win/frame_clock.h"

#include <chrono>

#include "platform/win/win32.h"

#include <dwmapi.h>

namespace moxa {

namespace {

// A compositor wait that returns sooner than this did not wait for a refresh.
constexpr auto no_wait = std::chrono::milliseconds(1);
// How many such returns in a row make the clock stop trusting it (one can be a frame already due).
constexpr int trusted_early_returns = 2;
constexpr DWORD fallback_period_ms = 16;

} // namespace

Frame_clock::Frame_clock(std::function<void()> tick) {
    _thread = std::thread([this, t = std::move(tick)] { _run(t); });
}

Frame_clock::~Frame_clock() {
    stop();
}

void Frame_clock::stop() {
    _stop.store(true);
    if (_thread.joinable())
        _thread.join();
}

void Frame_clock::_run(const std::function<void()>& tick) {
    int early_returns = 0;
    while (!_stop.load()) {
        const auto before = std::chrono::steady_clock::now();
        const HRESULT flushed = DwmFlush();
        const bool waited = std::chrono::steady_clock::now() - before >= no_wait;
        early_returns = waited ? 0 : early_returns + 1;
        // A compositor that fails, or keeps reporting success without waiting, is paced by sleeping.
        if (FAILED(flushed) || early_returns > trusted_early_returns)
            Sleep(fallback_period_ms);
        tick();
    }
}

} // namespace moxa
