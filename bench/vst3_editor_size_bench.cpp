// What the VST3 editor costs at the size a host asks for: the memory its window takes, how long the host's
// onSize call holds the UI thread, and how long one paint takes. A Windows program, run under Wine:
//
//   wine-run vst3_editor_size_bench.exe                  a request of 20,000 x 20,000
//   wine-run vst3_editor_size_bench.exe WIDTH HEIGHT

#include "tests/hosts/vst3/editor_window.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int paints = 15;

/// Every committed page of the address space: Wine's process memory counters read 0.
std::uint64_t committed_bytes() {
    std::uint64_t bytes = 0;
    MEMORY_BASIC_INFORMATION region{};
    for (char* at = nullptr; VirtualQuery(at, &region, sizeof region) != 0;
         at = static_cast<char*>(region.BaseAddress) + region.RegionSize)
        if (region.State == MEM_COMMIT)
            bytes += region.RegionSize;
    return bytes;
}

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) try {
    const int width = argc > 2 ? std::atoi(argv[1]) : 20000;
    const int height = argc > 2 ? std::atoi(argv[2]) : 20000;
    pelmot_host::Instance instance(48000, 512);
    if (!instance.ok()) {
        std::printf("the module did not load: %s\n", pelmot_host::Loaded_module::get().error.c_str());
        return 1;
    }
    pelmot_host::Editor_window window(instance);
    const std::uint64_t before = committed_bytes();

    // The host sizes its window, then the view, as a workstation does on a resize.
    RECT frame{0, 0, width, height};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    SetWindowPos(window.host, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Steinberg::ViewRect asked{0, 0, width, height};
    const auto resize_start = Clock::now();
    window.view->onSize(&asked);
    const double resize_ms = ms_since(resize_start);

    // Each paint runs on this thread, as WM_PAINT runs on the host's UI thread; no messages are pumped
    // between them, since paints slower than the frame clock would keep the queue from ever emptying. The
    // first paint after the resize also touches the new buffer's pages for the first time.
    std::vector<double> times;
    for (int i = 0; i <= paints; ++i) {
        const auto start = Clock::now();
        RedrawWindow(window.editor, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        times.push_back(ms_since(start));
    }
    const double first_ms = times.front();
    times.erase(times.begin());
    std::sort(times.begin(), times.end());
    const std::uint64_t after = committed_bytes();

    RECT client{};
    GetClientRect(window.editor, &client);
    Steinberg::ViewRect answered;
    window.view->getSize(&answered);
    std::printf("asked %d x %d: window %ld x %ld, getSize %d x %d\n", width, height, client.right,
                client.bottom, answered.getWidth(), answered.getHeight());
    std::printf("memory committed by the resize: %.1f MiB\n", double(after - before) / (1 << 20));
    std::printf("onSize held the UI thread %.1f ms\n", resize_ms);
    std::printf("first paint %.1f ms; then fastest and median of %d: %.1f ms, %.1f ms\n", first_ms, paints,
                times.front(), times[times.size() / 2]);
    return 0;
} catch (const std::exception& e) {
    std::printf("failed: %s\n", e.what());
    return 1;
}
