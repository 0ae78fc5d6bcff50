#pragma once
// A value that moves to its target in a fixed number of ticks, in single precision.

#include <cstdint>

namespace hrvn {

struct Linear_ramp {
    std::int64_t time_ms = 20;
    float seconds = 0.02f; ///< the ramp time; 0.02f exactly, not 20 * 0.001f
    float rate = 48000.0f; ///< ticks per second
    float target = 0.0f;
    float current = 0.0f;
    float step = 0.0f;
    float length = 960.0f; ///< ticks per ramp, rate * seconds
    std::int32_t remaining = 0;

    void retarget(float v) {
        target = v;
        step = (v - current) / length;
        remaining = std::int32_t(length);
    }
    void tick() {
        if (remaining > 0) {
            current += step;
            --remaining;
        } else {
            current = target;
        }
    }
    /// Any motion stops at the target.
    void prepare(float tick_rate) {
        rate = tick_rate;
        length = rate * seconds;
        current = target;
        step = 0.0f;
        remaining = 0;
    }
};

} // namespace hrvn
