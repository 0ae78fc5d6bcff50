/*
 * Turns a control's position into a parameter value, and a parameter value into display text, with
 * the curve and the formatting left to moxa functions.
 */
#include "ui/zui/control_spec.h"

#include "core/param_values.h"
#include "core/value_text.h"

#include <variant>

namespace zui {

double skew_from_position(double position, double min, double max, double mid, bool bipolar) {
    if (!bipolar)
        return moxa::skew_curve(position, min, max, mid);
    const double centre = (min + max) / 2;
    if (position >= 0.5)
        return moxa::skew_curve(2 * position - 1, centre, max, mid);
    // The lower half runs the curve backwards from the centre: position 0.25 over 0 to 1 evaluates
    // it at 0.5, and a result c gives (1 - c) * 0.5.
    return (1 - moxa::skew_curve(1 - 2 * position, 0, 1, mid)) * (centre - min) + min;
}

std::string param_value_text(const moxa::Param_spec& spec, double normalized) {
    const bool by_curve = std::holds_alternative<moxa::Toggle>(spec.kind) ||
                          std::holds_alternative<moxa::Real_range>(spec.kind);
    return moxa::value_to_text(by_curve ? normalized : moxa::to_plain(normalized, spec.kind), spec.kind,
                               true);
}

} // namespace zui
