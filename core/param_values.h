#pragma once
// Normalized (0..1) and plain values, converted by kind and curve. Nothing here clamps: the engine clamps
// plain values itself and the editor keeps normalized values in 0..1.

#include "core/param_spec.h"

#include <cstdint>

namespace moxa {

/// max - min of an integer range, in 64 bits: the span of a full 32-bit range does not fit in 32.
std::int64_t int_span(const Int_range& range);

double to_plain(double normalized, const Param_kind& kind);
double to_normalized(double plain, const Param_kind& kind);
double real_to_normalized(double plain, const Real_range& range);
/// The plain range of a parameter: 0 to 1 for a toggle, the choice indices, or the kind's min and max.
struct Plain_range {
    double min = 0;
    double max = 1;
};
Plain_range plain_range(const Param_kind& kind);
/// A plain value held to the kind's range. A NaN stays NaN.
double clamp_to_range(double plain, const Param_kind& kind);

/// lo + (hi - lo) * t with t = (s^x - 1) / (s - 1), s = (1/mid - 1)^2; linear when mid is 0.5.
double skew_curve(double x, double lo, double hi, double mid);
double inverse_skew_curve(double plain, double lo, double hi, double mid);
/// The position in 0..1 at which a control draws `value`; bipolar mirrors around the centre of the range.
double skew_to_position(double value, double lo, double hi, double mid, bool bipolar);

} // namespace moxa
