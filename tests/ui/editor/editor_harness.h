#pragma once
// The product's editor drawn into a raster surface, fed with pointer events as the window queues them.

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/edit_history.h"
#include "core/task_manager.h"
#include "core/ui_action.h"
#include "include/core/SkCanvas.h"
#include "include/core/SkSurface.h"
#include "platform/win/pointer_event.h"
#include "ui/editor/plug_editor.h"

namespace moxa::testing {

/// Points the settings store at a folder of its own, so that tests never share a settings file.
void use_private_settings_folder(const std::string& name);
std::filesystem::path settings_file();
void write_settings(const std::string& json);

class Editor_harness {
public:
    /// Opened with the settings file holding the colour scheme.
    explicit Editor_harness(Format_code format = Format_code::vst3, const std::string& scheme = "light");
    ~Editor_harness();

    /// A new view: its own action list and history.
    void show(Format_code format = Format_code::vst3);
    void hide();

    /// One frame of a window of width × height layout units at one pixel per unit.
    void frame(int width = 316, int height = 240);
    void frame_until(const std::function<bool()>& done, int width = 316, int height = 240);

    // Pointer input for the next frame, as the window produces it.
    void move(double x, double y);
    void press(double x, double y, std::uint32_t button = pointer_button_left);
    void release(double x, double y, std::uint32_t button = pointer_button_left, std::uint32_t clicks = 1);
    void click(double x, double y, std::uint32_t button = pointer_button_left);
    void double_click(double x, double y);

    /// The colour at a pixel of the last frame, as 0xAARRGGBB.
    std::uint32_t pixel(int x, int y) const;
    std::vector<Ui_action> take_actions();
    /// The values the host would hold after the frames so far.
    void apply(const std::vector<Ui_action>& actions);

    Task_manager tasks;
    Plug_editor editor{tasks.actor()};
    std::array<double, 5> values{1, 0, 0, 0, 0};
    std::array<double, 2> meters{};
    /// The system time in 100 ns ticks since 1970, as a window reports it; each frame advances it by 1/60 s.
    std::int64_t time =
        std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(
            std::chrono::system_clock::now().time_since_epoch())
            .count();

private:
    struct View {
        Action_list actions;
        Edit_history history;
        State_adapter state;
    };
    std::unique_ptr<View> _view;
    Frame_input _queued;
    sk_sp<SkSurface> _surface;
    std::vector<Ui_action> _collected;
};

/// The element of a type at the given index among those of that type in the root layer, in placement order.
template <class Widget>
Widget* find_widget(const Plug_editor& editor, std::size_t index = 0) {
    for (const zui::Placed_element& placed : editor.resolver()->root().placed)
        if (auto* w = dynamic_cast<Widget*>(placed.element); w && index-- == 0)
            return w;
    return nullptr;
}

template <class Widget>
const zui::Rect* placed_rect(const Plug_editor& editor, std::size_t index = 0) {
    for (const zui::Placed_element& placed : editor.resolver()->root().placed)
        if (dynamic_cast<Widget*>(placed.element) && index-- == 0)
            return &placed.bounds;
    return nullptr;
}

} // namespace moxa::testing
