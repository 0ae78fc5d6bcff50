#pragma once
// Runs an inner stage at twice the host rate between two half-band filters when the host rate is below
// a threshold, or directly at the host rate otherwise.

#include "dsp/float64x2.h"
#include "dsp/halfband.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>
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
            up_taps_.push_back(float64x2{2.0 * interpolator.taps[2 * j]});
            down_taps_.push_back(float64x2{decimator.taps[2 * j]});
        }
        history_ = 2 * c + 1;
        input_.assign(history_ + buffered, float64x2{0.0});
        first_.assign(history_ + buffered, float64x2{0.0});
        second_.assign(c + 1 + buffered, float64x2{0.0});
        filled_ = 0;
        filter_run_ = filter_run_for(c + 1);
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
    /// out[k] = sum over j < count of taps[j] * (newest[k - j] + oldest[k + j]), added in increasing j.
    using Filter_run = void (*)(const float64x2* taps, std::size_t count, const float64x2* newest,
                                const float64x2* oldest, float64x2* out, std::size_t stride, std::size_t n);

    static void symmetric_run(const float64x2* taps, std::size_t count, const float64x2* newest,
                              const float64x2* oldest, float64x2* out, std::size_t stride, std::size_t n) {
        for (std::size_t k = 0; k < n; ++k) {
            float64x2 sum = taps[0] * (newest[k] + oldest[k]);
            for (std::size_t j = 1; j < count; ++j)
                sum += taps[j] * (newest[std::ptrdiff_t(k) - std::ptrdiff_t(j)] + oldest[k + j]);
            out[k * stride] = sum;
        }
    }

    /// The same with the tap count fixed, so that the sum unrolls completely.
    template <std::size_t Count>
    static void symmetric_run_fixed(const float64x2* taps, std::size_t, const float64x2* newest,
                                    const float64x2* oldest, float64x2* out, std::size_t stride,
                                    std::size_t n) {
        for (std::size_t k = 0; k < n; ++k) {
            float64x2 sum = taps[0] * (newest[k] + oldest[k]);
#pragma clang loop unroll(full)
            for (std::size_t j = 1; j < Count; ++j)
                sum += taps[j] * (newest[std::ptrdiff_t(k) - std::ptrdiff_t(j)] + oldest[k + j]);
            out[k * stride] = sum;
        }
    }

    static Filter_run filter_run_for(std::size_t count) {
        return [count]<std::size_t... C>(std::index_sequence<C...>) {
            Filter_run run = symmetric_run;
            ((count == C + 1 ? (run = symmetric_run_fixed<C + 1>, 0) : 0), ...);
            return run;
        }
        (std::make_index_sequence<32>{});
    }

    void run(float64x2* x, std::size_t n) {
        const std::size_t h = history_;
        const std::size_t c = up_taps_.size() - 1;
        const std::size_t hs = c + 1;
        if (filled_ + n > buffered) {
            // Move the history down to the front of the buffers.
            std::copy_n(input_.begin() + std::ptrdiff_t(filled_), h, input_.begin());
            std::copy_n(first_.begin() + std::ptrdiff_t(filled_), h, first_.begin());
            std::copy_n(second_.begin() + std::ptrdiff_t(filled_), hs, second_.begin());
            filled_ = 0;
        }
        float64x2* in = input_.data() + filled_;
        float64x2* first = first_.data() + filled_;
        float64x2* second = second_.data() + filled_;
        std::copy(x, x + n, in + h);
        filter_run_(up_taps_.data(), c + 1, &in[h], &in[0], &pairs_[0], 2, n);
        for (std::size_t k = 0; k < n; ++k)
            pairs_[2 * k + 1] = in[h + k - c];
        inner_.process(pairs_.data(), 2 * n);
        for (std::size_t k = 0; k < n; ++k) {
            first[h + k] = pairs_[2 * k];
            second[hs + k] = pairs_[2 * k + 1];
        }
        filter_run_(down_taps_.data(), c + 1, &first[h], &first[0], x, 1, n);
        for (std::size_t k = 0; k < n; ++k)
            x[k] = 0.5 * second[k] + x[k];
        filled_ += n;
    }

    Inner inner_{};
    static constexpr std::size_t buffered = 8 * max_block; // samples kept before the history moves down

    std::vector<float64x2> up_taps_; // even taps, the interpolator's doubled
    std::vector<float64x2> down_taps_;
    std::size_t filled_ = 0; // samples after the history in the buffers
    Filter_run filter_run_ = symmetric_run;
    std::size_t history_ = 0;
    std::vector<float64x2> input_;  // host input: history_ samples of history, then the block
    std::vector<float64x2> first_;  // the inner stage's first values of each pair, likewise
    std::vector<float64x2> second_; // its second values: c + 1 of history, then the block
    std::array<float64x2, 2 * max_block> pairs_{};
};

} // namespace zpk
