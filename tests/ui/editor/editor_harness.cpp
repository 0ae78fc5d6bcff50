/*
 * Runs the editor without a window and plays the host's part for it. Pointer calls just queue
 * events; frame() hands the queue over as one snapshot, runs the waiting UI tasks, draws, and then
 * writes the parameter changes the editor asked for into values. The actions also pile up for
 * take_actions(). The settings folder is shared by the harnesses of a process and has to be set
 * before the first of them is built, since the constructor writes the settings file.
 */
#include "tests/ui/editor/editor_harness.h"

#include <cstdlib>
#include <fstream>
#include <process.h>
#include <stdexcept>
#include <variant>

#include "core/product.h"
#include "include/core/SkImageInfo.h"

namespace moxa::testing {

namespace {

std::filesystem::path settings_folder;

/// Takes the private settings folder away when the program ends.
struct Folder_removal {
    // settings_folder is declared earlier in this file, so it is destroyed later and can still be
    // read here. The error code overload keeps a failed removal from throwing out of a destructor.
    ~Folder_removal() {
        std::error_code ignored;
        if (!settings_folder.empty())
            std::filesystem::remove_all(settings_folder, ignored);
    }
} folder_removal;

} // namespace

void use_private_settings_folder(const std::string& name) {
    // CTest runs each case in a process of its own, several at a time.
    settings_folder = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(_getpid()));
    // Process ids are reused, so a folder of this name may be left from a run that ended early.
    std::filesystem::remove_all(settings_folder);
    std::filesystem::create_directories(settings_folder);
    _putenv_s("APPDATA", settings_folder.string().c_str());
}

std::filesystem::path settings_file() {
    return settings_folder / product::prefs_maker_folder / product::prefs_product_folder / "settings.json";
}

void write_settings(const std::string& json) {
    std::filesystem::create_directories(settings_file().parent_path());
    std::ofstream(settings_file(), std::ios::binary | std::ios::trunc) << json;
}

Editor_harness::Editor_harness(Format_code format, const std::string& scheme) {
    // A marker in the file shows when the first load has reached the editor, so that no late load
    // overrides what a test sets.
    write_settings(R"({"harness": true, "color_scheme": ")" + scheme + "\"}");
    editor.create_gui_once();
    show(format);
    // Loading finishes through UI tasks, which run inside frame(), so waiting has to draw frames.
    frame_until([this] { return editor.prefs()->get("harness").has_value(); });
}

Editor_harness::~Editor_harness() {
    // The editor was given pointers into _view, which is destroyed before editor, as members go in
    // reverse order; it is told to let go first.
    hide();
}

void Editor_harness::show(Format_code format) {
    _view = std::make_unique<View>();
    editor.on_gui_show(Edit_context{&_view->actions, format, &_view->state, &_view->history});
}

void Editor_harness::hide() {
    if (!_view)
        return;
    // The editor is told before the view it points into is freed. Events still queued are dropped,
    // so they do not reach the next view.
    editor.on_gui_hide();
    _view.reset();
    _queued = {};
}

void Editor_harness::frame(int width, int height) {
    if (!_surface || _surface->width() != width || _surface->height() != height)
        _surface = SkSurface::MakeRaster(
            SkImageInfo::Make(width, height, kBGRA_8888_SkColorType, kPremul_SkAlphaType));
    if (!_surface)
        throw std::runtime_error("no raster surface");
    SkCanvas* canvas = _surface->getCanvas();
    canvas->clear(SK_ColorBLACK);
    // Whole ticks: 166,666 a frame, however long the frame really takes.
    time += 10'000'000 / 60;
    // The input snapshot is stamped from the steady clock, apart from the simulated time above.
    zui::Frame_context frame{
        .values = values,
        .meters = meters,
        .time = time,
        .input = _queued.snapshot(std::chrono::steady_clock::now().time_since_epoch().count()),
        .canvas = canvas,
        .size = {width, height},
        .pixel_scale = 1.0,
    };
    if (_view)
        _view->actions.clear();
    // Tasks run before drawing, so a result that has arrived shows in this same frame.
    tasks.run_ui_tasks();
    editor.draw_frame(frame);
    if (_view) {
        // The history is given the values as they were before this frame's actions, so apply() has
        // to come after it.
        _view->history.record_actions(_view->actions.actions, values);
        apply(_view->actions.actions);
        _collected.insert(_collected.end(), _view->actions.actions.begin(), _view->actions.actions.end());
    }
}

void Editor_harness::frame_until(const std::function<bool()>& done, int width, int height) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // A condition that already holds draws no frame. The limit is real time, not the simulated
    // time of the frames.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("condition not met within 10 s");
        frame(width, height);
    }
}

void Editor_harness::move(double x, double y) {
    _queued.push({Pointer_move{x, y}});
}

void Editor_harness::press(double x, double y, std::uint32_t button) {
    _queued.push({Pointer_down{button, 0, x, y}});
}

void Editor_harness::release(double x, double y, std::uint32_t button, std::uint32_t clicks) {
    _queued.push({Pointer_up{button, 0, x, y}});
    // With clicks = 0 the button just comes up, as at the end of a drag.
    if (clicks > 0)
        _queued.push({Pointer_click{button, clicks, x, y}});
}

void Editor_harness::click(double x, double y, std::uint32_t button) {
    press(x, y, button);
    release(x, y, button);
}

void Editor_harness::double_click(double x, double y) {
    // The events run down, up, click 1, down, up, click 2, and reach the editor in one frame.
    click(x, y);
    press(x, y);
    release(x, y, pointer_button_left, 2);
}

std::uint32_t Editor_harness::pixel(int x, int y) const {
    SkPixmap pixmap;
    if (!_surface || !_surface->peekPixels(&pixmap))
        throw std::runtime_error("no frame drawn");
    return pixmap.getColor(x, y);
}

std::vector<Ui_action> Editor_harness::take_actions() {
    std::vector<Ui_action> taken;
    taken.swap(_collected);
    return taken;
}

void Editor_harness::apply(const std::vector<Ui_action>& actions) {
    // Other kinds of action and ids from 5 up, past the end of values, are passed over.
    for (const Ui_action& action : actions)
        if (const auto* set = std::get_if<Set_param>(&action); set && set->id < values.size())
            values[set->id] = set->value;
}

} // namespace moxa::testing
