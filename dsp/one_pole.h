#pragma once
// One-pole parameter smoother with a 5 ms time constant.

#include "dsp/fast_math.h"
#include "dsp/float64x2.h"

#include <cstddef>
#include <limits>

namespace zpk {

/// T is double (scalar form) or wvx::float64x2 (stereo form).
template <class T>
struct One_pole {
    T initial{0.0}; ///< where the output starts after prepare; set by the owner
    T a{0.0};
    T one_minus_a{0.0};
    T last_target{0.0};
    T y{0.0};
    T previous_y{0.0}; ///< y before the last step

    void prepare(float sample_rate) {
        const float samples = sample_rate * (5.0f * 0.001f);
        const double pole = fast_exp(-two_pi / double(samples));
        a = pole;
        one_minus_a = 1.0 - pole;
        last_target = initial;
        y = initial;
        previous_y = T{std::numeric_limits<double>::quiet_NaN()};
    }

    T process(T target) {
        T out;
        process(target, &out, 1);
        return out;
    }
    /// n steps toward one target, each output into out; the state stays in registers meanwhile.
    void process(T target, T* out, std::size_t n) {
        if (n == 0)
            return;
        T v = y, before = previous_y;
        for (std::size_t i = 0; i < n; ++i) {
            before = v;
            v = target * one_minus_a + a * v;
            out[i] = v;
        }
        last_target = target;
        previous_y = before;
        y = v;
    }

    /// True when steps toward target no longer change the output: the smoother has stalled there
    /// (which may be a few units in the last place short of it).
    bool at_rest(T target) const { return y == previous_y && last_target == target; }
};

} // namespace zpk
