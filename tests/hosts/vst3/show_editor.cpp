// Opens the editor of the built module in a window of the test host while a generated beat plays
// through the plug-in, so that its meters move.
//
//   vst3_show_editor.exe                       until the window is closed
//   vst3_show_editor.exe --picture FILE.png    a picture of the live editor after a second of playing

#include "tests/hosts/vst3/editor_window.h"
#include "tests/ui/zui/png_file.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>

namespace {

using namespace pelmot_host;

constexpr double rate = 48000;
constexpr int block = 480; // 10 ms

/// A kick on every beat at 120 bpm and a hat on every off-beat.
class Beat {
public:
    Channels next() {
        Channels out(2, std::vector<float>(block));
        for (int i = 0; i < block; ++i, ++_n) {
            const double t = std::fmod(_n / rate, 0.5);
            const double kick =
                std::exp(-t * 9) * std::sin(2 * std::numbers::pi * (50 + 90 * std::exp(-t * 30)) * t);
            const double h = std::fmod(_n / rate + 0.25, 0.5);
            const double hat = std::exp(-h * 60) * _noise(_random) * 0.3;
            out[0][i] = out[1][i] = static_cast<float>(0.8 * kick + hat);
        }
        return out;
    }

private:
    long long _n = 0;
    std::mt19937 _random{7};
    std::uniform_real_distribution<double> _noise{-1, 1};
};

bool write_picture(Editor_window& window, const std::string& file) {
    RECT client;
    GetClientRect(window.editor, &client);
    const int w = client.right, h = client.bottom;
    HDC window_dc = GetDC(window.editor);
    HDC memory = CreateCompatibleDC(window_dc);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(info.bmiHeader), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, window_dc, 0, 0, SRCCOPY);
    GdiFlush();
    std::vector<std::uint32_t> argb(static_cast<const std::uint32_t*>(bits),
                                    static_cast<const std::uint32_t*>(bits) +
                                        static_cast<std::size_t>(w) * h);
    for (std::uint32_t& p : argb)
        p |= 0xff000000u;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window.editor, window_dc);
    return moxa::testing::write_png(file, w, h, argb);
}

} // namespace

// NOLINTNEXTLINE(bugprone-exception-escape): a tool that fails ends with the runtime's report
int main(int argc, char** argv) {
    std::string picture;
    if (argc == 3 && std::string(argv[1]) == "--picture")
        picture = argv[2];
    else if (argc != 1) {
        std::fprintf(stderr, "usage: vst3_show_editor [--picture FILE.png]\n");
        return 2;
    }
    Instance instance(rate, block);
    if (!instance.ok()) {
        std::fprintf(stderr, "cannot load the module: %s\n", Loaded_module::get().error.c_str());
        return 1;
    }
    instance.controller->setParamNormalized(1, 0.45); // some Slam, so that the picture shows a setting
    instance.controller->setParamNormalized(3, 0.3);
    Editor_window window(instance, 632, 480);
    Beat beat;
    // One block every 10 ms, in step with the clock, while the window handles its messages.
    auto due = std::chrono::steady_clock::now();
    const auto play_block = [&] {
        due += std::chrono::milliseconds(10);
        window.pump_until([&] { return std::chrono::steady_clock::now() >= due; });
        instance.process(beat.next());
    };
    if (!picture.empty()) {
        for (int i = 0; i < 100; ++i)
            play_block();
        window.frames(3);
        if (!write_picture(window, picture)) {
            std::fprintf(stderr, "cannot write %s\n", picture.c_str());
            return 1;
        }
        return 0;
    }
    while (IsWindow(window.host) && IsWindowVisible(window.host))
        play_block();
    return 0;
}
