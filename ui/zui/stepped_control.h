#pragma once

#include "ui/zui/button.h"
#include "ui/zui/control_spec.h"
#include "ui/zui/element.h"
#include "ui/zui/environment.h"
#include "ui/zui/gestures.h"
#include "ui/zui/icons.h"
#include "ui/zui/pointer_wiring.h"
#include "ui/zui/text.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace zui {

/// The input of a stepped control: a left click steps to the next value, a right click opens the list of
/// choices, a dwell shows the parameter's hint. It draws nothing.
struct Click_surface final : Ui_element {
    explicit Click_surface(std::uint32_t param, std::uint32_t alternate);

    void on_environment(std::shared_ptr<const Environment> env) override;
    void set_bounds(const Rect& b) override;
    void update(Frame_context& frame) override;
    void draw(const Frame_context&) override {}

    void open_list_popover();
    void show_hint();

    std::uint32_t param;
    std::uint32_t alternate;
    moxa::Recognizers recognizers;
    std::shared_ptr<const Environment> environment;
    moxa::Param_spec spec;
    Rect bounds;
    double value = 0; // normalized, this frame
    Pointer_look look;

private:
    void _setup_gestures();
    void _step();
};

/// How the key and the parameter's name are arranged.
enum class Stepped_style : std::int32_t {
    square_key_above_name = 0,
    name_left_key_right = 1,
    name_above_key = 2,
    key_above_name = 3,
};

/// A raised key showing the current value of a parameter with a few values, and the parameter's name.
class Button_ctrl final : public Ui_element {
public:
    struct Spec {
        Control_spec control = {};
        Stepped_style style = Stepped_style::key_above_name;
        bool name_across = false; // the name spans the width (key above name) or is smaller (name above key)
        std::optional<State_predicate> enabled = {};
        std::optional<Text_source> icon = {}; // shown on the key in place of the value
    };

    explicit Button_ctrl(Spec spec);

    void on_environment(std::shared_ptr<const Environment> environment) override;
    void set_bounds(const Rect& bounds) override;
    void update(Frame_context& frame) override;
    void draw(const Frame_context& frame) override;

    const Rect& name_rect() const { return _name_rect; }
    const Rect& value_rect() const { return _value_rect; }
    const Click_surface& surface() const { return _surface; }

private:
    void _layout_text();

    Spec _spec;
    std::shared_ptr<const Environment> _environment;
    Rect _bounds;
    moxa::Param_spec _param;
    Click_surface _surface;
    Rect _key;
    Rect _name_rect;
    Rect _value_rect;
    std::unique_ptr<Text> _name;
    std::unique_ptr<Text> _value;
    Icon_painter _icon;
};

} // namespace zui
