#pragma once

#include "ui/zui/element.h"
#include "ui/zui/environment.h"
#include "ui/zui/gestures.h"
#include "ui/zui/icons.h"
#include "ui/zui/layout.h"
#include "ui/zui/pointer_wiring.h"
#include "ui/zui/text.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace zui {

enum class Button_style : std::int32_t { raised_key = 0, plain = 1, pill = 2, title = 3 };

/// Four insets in design units.
struct Insets {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

/// The SVG document a button shows, as text or a function of the state.
struct Icon_source {
    Text_source svg = std::string{};
};

/// A push button showing a label or a tinted icon; runs its action on a left click, may open a pop-over on a
/// right click, and shows its hint after a dwell.
class Button final : public Ui_element {
public:
    struct Popover {
        Layout_function content = {};
        std::int32_t width = 0;  // design units
        std::int32_t height = 0; // design units
    };
    struct Spec {
        std::variant<Text_source, Icon_source> content = Text_source{}; // a label, or an icon
        State_predicate active = [](const State_view&) { return true; };
        State_predicate shown = [](const State_view&) { return true; };
        Widget_action action = [](const Action_context&) {};
        Button_style style = Button_style::plain;
        Insets padding = {};
        std::optional<Popover> popover = {};
        Text_source hint = std::string{};
        std::optional<double> font_size = {}; // default: 18 for the title style, else 12
    };

    explicit Button(Spec spec);

    void on_environment(std::shared_ptr<const Environment> environment) override;
    void set_bounds(const Rect& bounds) override;
    void update(Frame_context& frame) override;
    void draw(const Frame_context& frame) override;

    /// The content colour of the style; alpha 200 while pressed, except for raised keys.
    Color state_color(const State_view& state, bool active) const;
    const Pointer_look& look() const { return _look; }

private:
    void _setup_gestures();
    std::unique_ptr<Text> _resolve_text(const std::string& label) const;
    void _show_hint();

    Spec _spec;
    std::shared_ptr<const Environment> _environment;
    Rect _bounds;
    Pointer_look _look;
    Frame_context* _frame = nullptr; // only while the recognisers run
    std::string _shown;
    Icon_painter _icon;
    std::unique_ptr<Text> _label;
    moxa::Recognizers _recognizers;
};

namespace Buttons {
/// The plain power switch of a parameter, padded by size on every side.
Ui_element* minimal_power(Layout::Ui_elements elements, unsigned param, double size);
} // namespace Buttons

/// Flips a toggle parameter as one gesture: on below one half, off from it.
void toggle_param(const Action_context& context, unsigned param);

} // namespace zui
