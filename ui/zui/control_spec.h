#pragma once

#include "ui/zui/environment.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zui {

/// What every parameter control starts its spec with.
struct Control_spec {
    std::uint32_t param = 0;
    std::uint32_t alternate = 0; // edited and shown while Alt is held; equal to param for none
    double skew_mid = 0.5;       // the normalized value the middle of the travel shows
    bool bipolar = false;        // the travel is mirrored around its centre
    std::optional<std::function<std::string(const State_view&, double)>> value_text = {};
};

/// The value of a control position in [0, 1]: the inverse of the skew mapping that places indicators.
double skew_from_position(double position, double min, double max, double mid, bool bipolar);

/// A parameter's display text with its unit: Toggle and Real_range take the normalized value itself, the
/// stepped kinds their plain value.
std::string param_value_text(const moxa::Param_spec& spec, double normalized);

} // namespace zui
