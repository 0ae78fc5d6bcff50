#pragma once

#include "ui/zui/button.h"
#include "ui/zui/element.h"
#include "ui/zui/environment.h"
#include "ui/zui/gestures.h"
#include "ui/zui/icons.h"
#include "ui/zui/layout.h"
#include "ui/zui/pointer_wiring.h"
#include "ui/zui/text.h"

#include <memory>
#include <string>

namespace zui {

/// One row of a pop-over list: an icon in a 30-unit column, a label beside it, an action on a left click.
/// It lights up while the pointer is over it or pressed on it.
class Item_cell final : public Ui_element {
public:
    struct Spec {
        Text_source icon = std::string{}; // an SVG document; empty for none
        Insets icon_padding = {};         // inside the icon column, design units
        Text_source label = std::string{};
        std::string font = {}; // empty: HostGrotesk_Regular
        Widget_action action = [](const Action_context&) {};
    };

    explicit Item_cell(Spec spec);

    void on_environment(std::shared_ptr<const Environment> environment) override;
    void set_bounds(const Rect& bounds) override;
    void update(Frame_context& frame) override;
    void draw(const Frame_context& frame) override;

    void run_action();
    const Pointer_look& look() const { return _look; }

private:
    void _setup_gestures();

    Spec _spec;
    std::shared_ptr<const Environment> _environment;
    Rect _bounds;
    Pointer_look _look;
    Frame_context* _frame = nullptr; // only while the recognisers run
    Icon_painter _icon;
    std::unique_ptr<Text> _label;
    moxa::Recognizers _recognizers;
};

Item_cell* make_item_cell(Layout::Ui_elements elements, Item_cell::Spec spec);

} // namespace zui
