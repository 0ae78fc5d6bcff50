#pragma once
// Runs an inner stage at twice the host rate between two half-band filters when the host rate is below
// a threshold, or directly at the host rate otherwise.

#include "dsp/float64x2.h"
#include "dsp/halfband.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace zpk {

using wvx::float64x2;

/// Inner needs process(float64x2*, std::size_t) in place. Octaves = 1 (twice the rate) is the one
/// oversampling factor built; Flags = 0 is the one variant.
template <class Inner, int Threshold_hz, int Octaves, int Flags>
class Conditionally_oversampled {
    static_assert(Octaves == 1 && Flags == 0, "only 2x oversampling with one half-band pair is built");

public:
    static constexpr std::size_t max_block = 128; ///< host samples per inner run

    bool active = true;
    Halfband_fir interpolator;
    Halfband_fir decimator;

    static constexpr bool oversamples_at(float host_rate) { return host_rate < float(Threshold_hz); }

    Inner& inner() { return inner_; }
    const Inner& inner() const { return inner_; }

    /// Designs both filters for the doubled rate and clears their histories.
    void prepare_filters(float doubled_rate) {
        interpolator.prepare(doubled_rate);
        decimator.prepare(doubled_rate);
        const std::size_t c = interpolator.order();
        up_taps_.clear();
        down_taps_.clear();
        for (std::size_t j = 0; j <= c; ++j) {
            // The zero-stuffed input is doubled; doubling the taps instead gives the same sums.
            up_taps_.push_back(2.0 * interpolator.taps[2 * j]);
            down_taps_.push_back(decimator.taps[2 * j]);
        }
        history_ = 2 * c + 1;
        input_.assign(history_ + max_block, float64x2{0.0});
        first_.assign(history_ + max_block, float64x2{0.0});
        second_.assign(c + 1 + max_block, float64x2{0.0});
    }

    /// One host sample through up-sampling, two inner samples and down-sampling.
    float64x2 process_oversampled(float64x2 x) {
        process_oversampled(&x, 1);
        return x;
    }

    /// In place over n host samples.
    void process_oversampled(float64x2* x, std::size_t n) {
        while (n > 0) {
            const std::size_t m = std::min(n, max_block);
            run(x, m);
            x += m;
            n -= m;
        }
    }

    /// The inner stage at the host rate, when not active.
    void process_direct(float64x2* x, std::size_t n) { inner_.process(x, n); }

    /// Delay of the filter pair in host samples.
    std::size_t latency() const { return (interpolator.size() - 1) / 2; }

private:
    void run(float64x2* x, std::size_t n) {
        const std::size_t h = history_;
        const std::size_t c = up_taps_.size() - 1;
        std::copy(x, x + n, input_.begin() + std::ptrdiff_t(h));
        for (std::size_t k = 0; k < n; ++k) {
            const float64x2* newest = &input_[h + k];
            const float64x2* oldest = &input_[k];
            float64x2 sum = up_taps_[0] * (newest[0] + oldest[0]);
            for (std::size_t j = 1; j <= c; ++j)
                sum += up_taps_[j] * (newest[-std::ptrdiff_t(j)] + oldest[j]);
            pairs_[2 * k] = sum;
            pairs_[2 * k + 1] = newest[-std::ptrdiff_t(c)];
        }
        inner_.process(pairs_.data(), 2 * n);
        const std::size_t hs = c + 1;
        for (std::size_t k = 0; k < n; ++k) {
            first_[h + k] = pairs_[2 * k];
            second_[hs + k] = pairs_[2 * k + 1];
        }
        for (std::size_t k = 0; k < n; ++k) {
            const float64x2* newest = &first_[h + k];
            const float64x2* oldest = &first_[k];
            float64x2 sum = down_taps_[0] * (newest[0] + oldest[0]);
            for (std::size_t j = 1; j <= c; ++j)
                sum += down_taps_[j] * (newest[-std::ptrdiff_t(j)] + oldest[j]);
            x[k] = 0.5 * second_[k] + sum;
        }
        std::copy(input_.begin() + std::ptrdiff_t(n), input_.begin() + std::ptrdiff_t(n + h), input_.begin());
        std::copy(first_.begin() + std::ptrdiff_t(n), first_.begin() + std::ptrdiff_t(n + h), first_.begin());
        std::copy(second_.begin() + std::ptrdiff_t(n), second_.begin() + std::ptrdiff_t(n + hs),
                  second_.begin());
    }

    Inner inner_{};
    std::vector<double> up_taps_;
    std::vector<double> down_taps_;
    std::size_t history_ = 0;
    std::vector<float64x2> input_;  // host input: history_ samples of history, then the block
    std::vector<float64x2> first_;  // the inner stage's first values of each pair, likewise
    std::vector<float64x2> second_; // its second values: c + 1 of history, then the block
    std::array<float64x2, 2 * max_block> pairs_{};
};

} // namespace zpk
