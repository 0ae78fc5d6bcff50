#pragma once

#include "ui/zui/element.h"
#include "ui/zui/environment.h"
#include "ui/zui/layout.h"

#include <memory>

namespace zui {

/// A rounded fill that takes no input: the shape behind panels and plain coloured boxes.
class Rounded_fill : public Ui_element {
public:
    Rounded_fill(Color_spec color, double radius) : _color(std::move(color)), _radius(radius) {}

    void on_environment(std::shared_ptr<const Environment> environment) override;
    void set_bounds(const Rect& bounds) override { _bounds = bounds; }
    void update(Frame_context&) override {}
    void draw(const Frame_context& frame) override;

private:
    Color_spec _color;
    double _radius; // design units
    std::shared_ptr<const Environment> _environment;
    Rect _bounds;
};

/// The background of the editor's panels.
class Panel_bg final : public Rounded_fill {
    using Rounded_fill::Rounded_fill;
};

/// A plain coloured box.
class Solid_color final : public Rounded_fill {
    using Rounded_fill::Rounded_fill;
};

/// A translucent veil over content that is switched off; it only draws.
struct Disabled_overlay final : Ui_element {
    explicit Disabled_overlay(State_predicate predicate) : shown(std::move(predicate)) {}

    void on_environment(std::shared_ptr<const Environment> env) override { environment = std::move(env); }
    void set_bounds(const Rect& b) override { bounds = b; }
    void update(Frame_context&) override {}
    void draw(const Frame_context& frame) override;

    std::shared_ptr<const Environment> environment;
    Rect bounds;
    State_predicate shown;
};

Panel_bg* make_panel_bg(Layout::Ui_elements elements, Palette_entry color, double radius);
Solid_color* make_solid_color(Layout::Ui_elements elements, Palette_entry color, double radius);

} // namespace zui
