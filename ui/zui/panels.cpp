/*
 * Paints filled rounded shapes behind or over other content, and adds the two background kinds to
 * a layout's elements. Nothing is drawn until an environment has arrived, since scale and palette
 * come from it.
 */
#include "ui/zui/panels.h"

#include "ui/zui/drawing.h"

namespace zui {

void Rounded_fill::on_environment(std::shared_ptr<const Environment> environment) {
    _environment = std::move(environment);
}

void Rounded_fill::draw(const Frame_context& frame) {
    if (!_environment || !frame.canvas)
        return;
    const Color color = resolve(_color, make_state_view(*_environment, frame));
    // The radius is in design units and so also takes the environment's scale: 12 at scale 1.5 and
    // pixel scale 2 gives 36 pixels.
    fill_rounded_path(*frame.canvas, to_pixels(_bounds, frame.pixel_scale),
                      static_cast<float>(_radius * frame.pixel_scale * _environment->scale), color);
}

void Disabled_overlay::draw(const Frame_context& frame) {
    if (!environment || !frame.canvas || !shown || !shown(make_state_view(*environment, frame)))
        return;
    fill_rounded_path(*frame.canvas, to_pixels(bounds, frame.pixel_scale),
                      static_cast<float>(12 * frame.pixel_scale * environment->scale),
                      environment->palette[Palette_entry::dim]);
}

Panel_bg* make_panel_bg(Layout::Ui_elements elements, Palette_entry color, double radius) {
    return elements.add<Panel_bg>(color, radius);
}

Solid_color* make_solid_color(Layout::Ui_elements elements, Palette_entry color, double radius) {
    return elements.add<Solid_color>(color, radius);
}

} // namespace zui
