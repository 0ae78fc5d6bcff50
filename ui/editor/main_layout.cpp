// The editor's face: the enable panel with the controls, and beside it the meters and two buttons.
//
//   +------------------------------+ +------+
//   | Pelmot                   (|) | | I  O |
//   |              .---.           | | |  | |
//   |  Slam       ( \   )          | | |  | |
//   |  12 %        '---'           | | |  | |
//   | Noise    | Drive    | [Hifi] | +------+
//   | ---o---- | -o------ |  Grade | [Light ]
//   +------------------------------+ [ Info ]

#include "ui/editor/main_layout.h"

#include <optional>
#include <string>
#include <utility>

#include "core/product.h"
#include "core/product_params.h"
#include "ui/editor/info_panel.h"
#include "ui/editor/plug_editor.h"
#include "ui/zui/button.h"
#include "ui/zui/continuous_controls.h"
#include "ui/zui/panels.h"
#include "ui/zui/peak_meter.h"
#include "ui/zui/shared_layouts.h"
#include "ui/zui/stepped_control.h"

namespace moxa {
namespace {

using namespace zui;

// Controls and panels take plain integer ids, while Product_param does not convert by itself.
constexpr std::uint32_t id(Product_param p) {
    return static_cast<std::uint32_t>(p);
}

// Both slots get the same id, so the alternate control of a widget moves the same parameter as the
// main one.
Control_spec control(Product_param param, double skew_mid) {
    return Control_spec{.param = id(param), .alternate = id(param), .skew_mid = skew_mid};
}

// The index selects the meter by its Product_meter value. The scale covers 60 dB, from -60 up to
// 0, and the padding keeps the bar 8 units off the panel's upper and lower edges.
Node meter(Layout::Ui_elements elements, Product_meter index, const char* label) {
    Peak_meter* m = elements.add<Peak_meter>(Peak_meter::Spec{
        .index = static_cast<std::uint32_t>(index),
        .label = label,
        .floor_db = -60,
        .top_db = 0,
        .release = 0.4,
    });
    return Box{.padding = {.top = 8, .bottom = 8}, .element = m};
}

// The label is either a fixed string or a function of the state: "Info" uses the first form,
// color_scheme_label() the second, so that the pill can follow the setting.
Node pill_button(Layout::Ui_elements elements, Text_source label, std::string hint, Widget_action action) {
    Button* button = elements.add<Button>(Button::Spec{
        .content = std::move(label),
        .action = std::move(action),
        .style = Button_style::pill,
        .hint = std::move(hint),
    });
    return Box{.height = Fixed{24}, .element = button};
}

} // namespace

// Root of the editor's layout, handed to the Layout_resolver in on_gui_create(). It passes
// layout_controls() to the enable panel as a function instead of calling it.
Node Plug_editor::layout_main(Layout_context context) {
    Layout::Ui_elements elements = context.elements();
    // Padding, gap and the meter column use 16 + 8 + 64 + 16 = 104 units of the width, so a window
    // 400 wide leaves 296 for the enable panel. The boxes of size zero are spacers: each one adds
    // another gap, which makes 8 units between neighbours in the column instead of 4, and keeps
    // the meters 8 units off the sides of their panel.
    return Row{
        .padding = {16, 16, 16, 16},
        .gap = {8},
        .children =
            {
                Shared_layouts::enable_panel(product::name, id(Product_param::enabled), layout_controls,
                                             context, std::nullopt),
                Column{
                    .width = Fixed{64},
                    .gap = {4},
                    .children =
                        {
                            Row{
                                .gap = {8},
                                .background = make_panel_bg(elements, Palette_entry::panel, 12),
                                .children = {Box{.width = Fixed{0}},
                                             meter(elements, Product_meter::input_peak, "I"),
                                             meter(elements, Product_meter::output_peak, "O"),
                                             Box{.width = Fixed{0}}},
                            },
                            Box{.height = Fixed{0}},
                            pill_button(elements, color_scheme_label,
                                        "Toggle between light and dark color schemes.", toggle_color_scheme),
                            Box{.height = Fixed{0}},
                            pill_button(elements, std::string("Info"), "Show plug-in information.",
                                        open_info),
                        },
                },
            },
    };
}

// Builds the tree that fills the enable panel. The knob and the grade button are added before it,
// the two sliders while it is being put together, so the elements are added in the order slam,
// grade, noise, drive.
Node layout_controls(Layout_context context) {
    Layout::Ui_elements elements = context.elements();
    Knob* slam = elements.add<Knob>(Knob::Spec{
        .control = control(Product_param::slam, 0.5),
        .style = Knob_style::knob_right,
        .sensitivity = 0.8,
    });
    // Keeps both sliders alike except for parameter and skew. It captures elements by reference,
    // so it must not be stored beyond this call.
    auto slider = [&](Product_param param, double skew_mid) {
        return elements.add<H_slider>(H_slider::Spec{
            .control = control(param, skew_mid),
            .style = Slider_style::track,
            .sensitivity = 1.0,
            .compact = true,
            .small_value = true,
        });
    };
    // Grade uses a stepped button because its values are picked from a set, not dragged.
    Button_ctrl* grade = elements.add<Button_ctrl>(Button_ctrl::Spec{
        .control = control(Product_param::grade, 0.5),
        .style = Stepped_style::key_above_name,
        .name_across = true,
    });
    // The heights share out 2 to 1: of 240 units the knob gets 160 and the lower row 80.
    return Column{
        .children =
            {
                Row{.height = Flex{2}, .children = {Box{.element = slam}}},
                Row{
                    .height = Flex{1},
                    .children = {Box{.element = slider(Product_param::noise, 0.5)},
                                 Box{.element = slider(Product_param::drive, 0.33)}, Box{.element = grade}},
                },
            },
    };
}

} // namespace moxa
