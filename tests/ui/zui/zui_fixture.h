#pragma once

// What the toolkit's tests share: an Environment on the product's parameters and the embedded fonts, a
// raster canvas to draw into, frames with pointer events, and a PNG writer for looking at the result.

#include "ui/zui/environment.h"
#include "ui/zui/layout.h"

#include "core/ui_action.h"
#include "core/value_rows.h"

#include "include/core/SkSurface.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zui::testing {

/// Sixteen colours that tell every entry apart in a sampled pixel.
Palette test_palette();

/// An Environment on the product's parameters with its own action list.
struct Test_world {
    explicit Test_world(moxa::Format_code format = moxa::Format_code::vst3);

    std::shared_ptr<Environment> environment;
    moxa::Action_list actions;
    moxa::Value_rows rows{moxa::product_value_row_count};
    std::vector<double> values = {1.0, 0.0, 0.0, 0.0, 0.0};
    std::vector<double> meters = {0.0, 0.0};
    std::int64_t time = 0; // 100 ns ticks

    /// A frame at this size (layout units, one pixel per unit) with these events, drawn on canvas when
    /// one is given.
    Frame_context frame(moxa::View_size size, std::vector<moxa::Pointer_event> events = {},
                        SkCanvas* canvas = nullptr) const;
    std::vector<moxa::Ui_action> take_actions();
};

/// Pointer events of the mouse.
moxa::Pointer_event down(double x, double y, std::uint32_t button = 0);
moxa::Pointer_event up(double x, double y, std::uint32_t button = 0);
moxa::Pointer_event move(double x, double y);
moxa::Pointer_event click(double x, double y, std::uint32_t count = 1, std::uint32_t button = 0);
moxa::Pointer_event cancel(double x, double y);

/// An opaque raster canvas filled with one colour.
struct Test_canvas {
    Test_canvas(int width, int height, Color fill = {0, 0, 0, 0xff});
    SkCanvas* canvas() { return surface->getCanvas(); }
    Color pixel(int x, int y) const;
    /// Writes the pixels as an uncompressed PNG, for looking at what was drawn.
    bool write_png(const std::string& path) const;

    sk_sp<SkSurface> surface;
};

/// A readable form of actions for comparisons: "start 1", "set 1 0.5", "end 1", "resize 400 300".
std::vector<std::string> describe(const std::vector<moxa::Ui_action>& actions);

/// Where pictures of the tests go: the folder in PELMOT_TEST_PICTURES, or nowhere.
std::string picture_path(const std::string& name);

} // namespace zui::testing
