#pragma once
// Meters and the updates that carry their values to the editor.

#include <cstdint>

namespace moxa {

/// How the editor folds the values received between two frames.
enum class Meter_kind : std::int32_t {
    peak = 0,  ///< the largest value received since the last frame
    level = 1, ///< the last value received
    pulse = 2, ///< a one-frame event
};

struct Meter_spec {
    std::uint32_t index = 0;
    double min = 0.0;
    double max = 1.0;
    Meter_kind kind = Meter_kind::peak;
};

/// One meter update, in the meter's plain range.
struct Set_meter {
    std::uint32_t index = 0;
    double value = 0.0;
};

} // namespace moxa
