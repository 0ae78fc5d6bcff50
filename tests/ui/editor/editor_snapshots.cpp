// Renders the editor in both schemes at several window sizes and in the states worth looking at, and
// writes each picture and one contact sheet per size (light on top, dark below). The grade list is shown with
// the power off, the pressed knob with a clipping input meter.
//
//   editor_snapshots.exe OUTPUT_FOLDER

#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "tests/ui/editor/editor_harness.h"
#include "tests/ui/zui/png_file.h"
#include "ui/zui/button.h"
#include "ui/zui/continuous_controls.h"
#include "ui/zui/stepped_control.h"

namespace {

using moxa::testing::Editor_harness;

// Rows from the top down without padding: the pixel at (x, y) is at y * width + x, as 0xAARRGGBB.
struct Picture {
    int width;
    int height;
    std::vector<std::uint32_t> pixels;
};

// A point carried in a rectangle of no size. The argument must not be null, so the element has to
// be placed already.
zui::Rect centre(const zui::Rect* r) {
    return {r->x + r->w / 2, r->y + r->h / 2, 0, 0};
}

std::string name(int width, int height) {
    return "editor-" + std::to_string(width) + "x" + std::to_string(height);
}

/// One state: what to do before the picture is taken.
struct State {
    const char* file;
    std::function<void(Editor_harness&, int, int)> prepare;
};

// Each entry draws a frame first, so that elements are placed at this window size before their
// positions are looked up, and ends with a frame, which is what the picture shows.
const State states[] = {
    {"grade-list",
     [](Editor_harness& h, int w, int hh) {
         h.values[0] = 0;
         h.values[4] = 1.0 / 3;
         h.meters = {1.0, 0.2};
         h.frame(w, hh);
         const zui::Rect grade = centre(moxa::testing::placed_rect<zui::Button_ctrl>(h.editor));
         h.click(grade.x, grade.y, moxa::pointer_button_right);
         // The first frame takes in the click, the second is drawn from the state it left.
         h.frame(w, hh);
         h.frame(w, hh);
     }},
    {"hint",
     [](Editor_harness& h, int w, int hh) {
         h.meters = {0.05, 0.3};
         h.frame(w, hh);
         const zui::Rect grade = centre(moxa::testing::placed_rect<zui::Button_ctrl>(h.editor));
         h.move(grade.x, grade.y);
         // The hint comes after some simulated time with the pointer at rest, so frames run until
         // the resolver has one; the frame after that is drawn with it present.
         h.frame_until([&] { return h.editor.resolver()->hint().has_value(); }, w, hh);
         h.frame(w, hh);
     }},
    {"pressed-knob",
     [](Editor_harness& h, int w, int hh) {
         h.meters = {1.0, 0.7};
         h.frame(w, hh);
         const zui::Knob* knob = moxa::testing::find_widget<zui::Knob>(h.editor);
         const zui::Rect k = knob->knob_rect();
         // There is no release, so the knob is still held when the picture is taken.
         h.press(k.x + k.w / 2, k.y + k.h / 2);
         h.frame(w, hh);
         // Up by half the knob's height, from its centre to its top edge. The harness stores the
         // new value after drawing, so it takes the second frame below to show it.
         h.move(k.x + k.w / 2, k.y + k.h / 2 - k.h / 2);
         h.frame(w, hh);
         h.frame(w, hh);
     }},
    {"info",
     [](Editor_harness& h, int w, int hh) {
         h.frame(w, hh);
         // Index 1 is the second button in placement order; a button placed before it would shift
         // the choice.
         const zui::Rect info = centre(moxa::testing::placed_rect<zui::Button>(h.editor, 1));
         h.click(info.x, info.y);
         h.frame(w, hh);
         h.frame(w, hh);
     }},
};

Picture take(const State& state, const std::string& scheme, int width, int height) {
    // A new harness for each picture, so that no open list, held button or changed value carries
    // over to the next.
    Editor_harness h(moxa::Format_code::vst3, scheme);
    state.prepare(h, width, height);
    // Widened before multiplying, so the product is not computed as an int.
    Picture p{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    // pixel() reads the last frame drawn, so prepare must have left one of exactly this size.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.pixels[static_cast<std::size_t>(y) * width + x] = h.pixel(x, y);
    return p;
}

/// Pictures in rows, 8 grey pixels between them.
Picture sheet(const std::vector<std::vector<Picture>>& rows) {
    // Expects at least one row with one picture, and one size throughout. Two rows of four
    // pictures of 316 x 240 give 4 * 324 + 8 = 1304 by 2 * 248 + 8 = 504.
    constexpr int gap = 8;
    const int w = static_cast<int>(rows[0].size()) * (rows[0][0].width + gap) + gap;
    const int h = static_cast<int>(rows.size()) * (rows[0][0].height + gap) + gap;
    // The whole sheet starts grey; the gaps are what the pictures do not cover.
    Picture out{w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h, 0xff808080u)};
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const Picture& p = rows[r][c];
            // In the second column of 316-wide pictures x0 is 8 + 324 = 332.
            const int x0 = gap + static_cast<int>(c) * (p.width + gap);
            const int y0 = gap + static_cast<int>(r) * (p.height + gap);
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x)
                    out.pixels[static_cast<std::size_t>(y0 + y) * w + x0 + x] =
                        p.pixels[static_cast<std::size_t>(y) * p.width + x];
        }
    return out;
}

/// The pictures and sheets of every size into folder; 1 when a sheet could not be written.
int write_sheets(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    // Has to come before the first take(), whose harness writes its settings file into this
    // folder.
    moxa::testing::use_private_settings_folder("pelmot-editor-snapshots");
    struct Size {
        int width;
        int height;
    };
    for (const Size size : {Size{316, 240}, Size{948, 720}, Size{560, 260}}) {
        std::vector<std::vector<Picture>> rows;
        for (const char* scheme : {"light", "dark"}) {
            rows.emplace_back();
            for (const State& state : states) {
                rows.back().push_back(take(state, scheme, size.width, size.height));
                // The reference is used up before the next push_back, which may move the row's
                // pictures.
                const Picture& p = rows.back().back();
                const auto file =
                    folder / (name(size.width, size.height) + "-" + scheme + "-" + state.file + ".png");
                // A picture that cannot be written is reported and the run goes on; a sheet that
                // cannot be written ends it.
                if (!moxa::testing::write_png(file, p.width, p.height, p.pixels))
                    std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
            }
        }
        const Picture s = sheet(rows);
        const auto file = folder / (name(size.width, size.height) + ".png");
        if (!moxa::testing::write_png(file, s.width, s.height, s.pixels)) {
            std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
            return 1;
        }
        std::printf("%s\n", file.string().c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: editor_snapshots OUTPUT_FOLDER\n");
        // Wrong usage gives 2, a failed run 1.
        return 2;
    }
    try {
        return write_sheets(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "editor_snapshots: %s\n", e.what());
        return 1;
    }
}
