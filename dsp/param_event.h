#pragma once
// One timed parameter change, made by the format adapters in plain units.

#include <cstdint>
#include <variant>

namespace hrvn {

/// Sets a parameter's target now.
struct Param_value {
    std::uint32_t index = 0;
    double value = 0.0; ///< plain units
};

/// A ramp as the host describes it; the engine takes its target and ramps in its own time.
struct Param_ramp {
    std::uint32_t index = 0;
    double target = 0.0;     ///< plain units
    std::int32_t length = 0; ///< samples; not used by the engine
};

/// A latency in samples; the engine does nothing with it.
struct Latency_change {
    std::uint32_t samples = 0;
};

struct Param_event {
    std::variant<Param_value, Param_ramp, Latency_change> change{};
    /// Offset within the host block; the adapters sort and split by it, the engine does not read it.
    std::int32_t sample_offset = 0;
};

} // namespace hrvn
