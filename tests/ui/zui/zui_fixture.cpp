/*
 * Supplies what the toolkit tests feed in and reads back what comes out. Test_world owns the
 * action list and value rows that its Environment points to, so the world has to outlive whatever
 * uses that environment. A test builds pointer events with the helpers, hands them to frame(),
 * lets the toolkit run on that frame, then collects actions through take_actions() and turns them
 * into strings with describe(). Test_canvas is the drawing target, read pixel by pixel or saved as
 * a picture.
 */
#include "tests/ui/zui/zui_fixture.h"

#include "tests/ui/zui/png_file.h"

#include "core/product_params.h"
#include "platform/win/embedded_fonts.h"

#include "include/core/SkCanvas.h"
#include "include/core/SkPixmap.h"

#include <cstdlib>
#include <sstream>
#include <variant>

namespace zui::testing {

// Red climbs by 16 and green falls by 8 per entry, so with sixteen entries neither leaves its
// byte: red runs 8 to 248, green 200 to 80. Entry 3 comes out as 56, 176, 40.
Palette test_palette() {
    Palette p;
    for (std::size_t i = 0; i < palette_size; ++i)
        p.entries[i] = Color{static_cast<std::uint8_t>(16 * i + 8), static_cast<std::uint8_t>(200 - 8 * i),
                             static_cast<std::uint8_t>(i % 2 ? 40 : 220), 0xff};
    // Has to follow the loop, which would otherwise overwrite it with an opaque colour.
    p[Palette_entry::dim] = {0, 0, 0, 0x48};
    return p;
}

// The environment keeps the addresses of the actions and rows members. A copy of this object would
// share an environment that still points into the original.
Test_world::Test_world(moxa::Format_code format) {
    environment = std::make_shared<Environment>(Environment{
        .palette = test_palette(),
        .edit_context = {.actions = &actions, .format = format},
        .typefaces = moxa::Typeface_registry(moxa::embedded_fonts()),
        .meter_specs = moxa::meter_specs,
        .params = moxa::params_by_id,
        .tooltip = [](unsigned id) { return id < 5 ? "Hint of " + std::to_string(id) + "." : std::string{}; },
        .value_rows = &rows,
    });
    // Pushed in id order, so an element's index is its parameter id.
    std::vector<double> defaults;
    for (std::uint32_t id = 0; id < moxa::product_param_count; ++id)
        defaults.push_back(moxa::param_default(moxa::Value_space::normalized, id));
    rows.set_row(0, defaults);
}

Frame_context Test_world::frame(moxa::View_size size, std::vector<moxa::Pointer_event> events,
                                SkCanvas* canvas) const {
    Frame_context f;
    f.values = values;
    f.meters = meters;
    f.time = time;
    f.input.events = std::move(events);
    // Only downs count here; an up later in the same list does not take its press out again, so a
    // down and up in one frame still leave the press in the set.
    for (const moxa::Pointer_event& e : f.input.events)
        if (const auto* d = std::get_if<moxa::Pointer_down>(&e.data))
            f.input.pressed.insert({d->x, d->y, e.pointer_id});
    f.canvas = canvas;
    f.size = size;
    f.pixel_scale = 1.0;
    return f;
}

std::vector<moxa::Ui_action> Test_world::take_actions() {
    // A moved-from vector has no guaranteed contents, so the clear is what makes the list empty
    // for the next round.
    std::vector<moxa::Ui_action> out = std::move(actions.actions);
    actions.actions.clear();
    return out;
}

moxa::Pointer_event down(double x, double y, std::uint32_t button) {
    return {moxa::Pointer_down{button, 0, x, y}};
}
moxa::Pointer_event up(double x, double y, std::uint32_t button) {
    return {moxa::Pointer_up{button, 0, x, y}};
}
moxa::Pointer_event move(double x, double y) {
    return {moxa::Pointer_move{x, y}};
}
// The count comes before the button here but after it in Pointer_click, so the two are swapped on
// the way.
moxa::Pointer_event click(double x, double y, std::uint32_t count, std::uint32_t button) {
    return {moxa::Pointer_click{button, count, x, y}};
}
moxa::Pointer_event cancel(double x, double y) {
    return {moxa::Pointer_cancel{x, y}};
}

Test_canvas::Test_canvas(int width, int height, Color fill) {
    surface = SkSurface::MakeRasterN32Premul(width, height);
    surface->getCanvas()->clear(to_sk_color(fill));
}

// getColor undoes the premultiplication of the surface, so translucent pixels read back as plain
// colour plus alpha, with some rounding. The coordinates must lie on the canvas.
Color Test_canvas::pixel(int x, int y) const {
    SkPixmap pixmap;
    if (!surface->peekPixels(&pixmap))
        return {};
    const SkColor c = pixmap.getColor(x, y);
    return {static_cast<std::uint8_t>(SkColorGetR(c)), static_cast<std::uint8_t>(SkColorGetG(c)),
            static_cast<std::uint8_t>(SkColorGetB(c)), static_cast<std::uint8_t>(SkColorGetA(c))};
}

// An empty path, as picture_path() gives when no folder is set, returns false before any pixel is
// read.
bool Test_canvas::write_png(const std::string& path) const {
    if (path.empty())
        return false;
    SkPixmap pixmap;
    if (!surface->peekPixels(&pixmap))
        return false;
    const int w = pixmap.width();
    const int h = pixmap.height();
    std::vector<std::uint32_t> argb;
    argb.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    // Row by row from the top, so pixel (x, y) lands at index y * w + x.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            argb.push_back(pixmap.getColor(x, y));
    return moxa::testing::write_png(path, w, h, argb);
}

// Yields one string per action in the same order; an action of another type gives an empty string,
// which keeps the positions aligned. Values print with the stream's default six significant
// digits, so 0.123456789 reads 0.123457.
std::vector<std::string> describe(const std::vector<moxa::Ui_action>& actions) {
    std::vector<std::string> out;
    for (const moxa::Ui_action& action : actions) {
        std::ostringstream s;
        if (const auto* a = std::get_if<moxa::Action_start>(&action))
            s << "start " << a->id;
        else if (const auto* p = std::get_if<moxa::Set_param>(&action))
            s << "set " << p->id << ' ' << p->value;
        else if (const auto* e = std::get_if<moxa::Action_end>(&action))
            s << "end " << e->id;
        else if (const auto* r = std::get_if<moxa::Request_resize>(&action))
            s << "resize " << r->width << ' ' << r->height;
        out.push_back(s.str());
    }
    return out;
}

// An unset and an empty variable both give an empty path. With the folder "out", the name "knob"
// becomes "out/knob.png".
std::string picture_path(const std::string& name) {
    const char* folder = std::getenv("PELMOT_TEST_PICTURES");
    return folder && *folder ? std::string(folder) + "/" + name + ".png" : std::string{};
}

} // namespace zui::testing
