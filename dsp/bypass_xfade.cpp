#include "dsp/bypass_xfade.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hrvn {

namespace {

/// Both sides near the float limit could round past it: the sum is held to the float range.
inline float mix(float delayed, float processed, float g) {
    constexpr float limit = std::numeric_limits<float>::max();
    const float y = (1.0f - g) * delayed + g * processed;
    return y > limit ? limit : (y < -limit ? -limit : y);
}

} // namespace

void Bypass_xfade::set_bypass(bool bypassed) {
    bypassed_ = bypassed;
    for (Ramp& r : ramps_) {
        r.target = bypassed ? 0.0f : 1.0f;
        // In double: 20 ms is 960 samples at 48 kHz, where float arithmetic would round up to 961.
        const float length = float(std::ceil(double(r.time_ms) / 1000.0 * double(r.rate)));
        r.remaining = std::int32_t(length);
        r.step = (r.target - r.current) / length;
    }
}

void Bypass_xfade::set_latency(std::uint32_t samples) {
    latency_ = samples;
    std::uint64_t size = 1;
    while (size <= samples)
        size *= 2;
    for (Ring& ring : rings_) {
        ring.samples.assign(size, 0.0f);
        ring.write_position = 0;
        ring.mask = size - 1;
    }
}

void Bypass_xfade::prepare(float sample_rate) {
    for (Ramp& r : ramps_) {
        r.rate = sample_rate;
        r.current = r.target;
        r.step = 0.0f;
        r.remaining = 0;
    }
}

bool Bypass_xfade::_settled() const {
    return std::all_of(ramps_.begin(), ramps_.begin() + channels_,
                       [](const Ramp& r) { return r.remaining == 0; });
}

bool Bypass_xfade::fully_bypassed() const {
    return bypassed_ && _settled();
}

void Bypass_xfade::process(const Channel_span& input, const Channel_span& output, std::int64_t n) {
    if (input.channels == nullptr || output.channels == nullptr || n <= 0)
        return;
    const std::int64_t channels = std::min<std::int64_t>({input.count, output.count, 2});
    if (channels < 1)
        return;
    for (std::int64_t c = 0; c < channels; ++c)
        if (input.channels[c] == nullptr || output.channels[c] == nullptr)
            return;
    for (std::int64_t c = channels; c < output.count; ++c)
        if (output.channels[c] == nullptr)
            return;
    if (rings_[0].samples.empty())
        return; // set_latency has not run

    // A channel that comes into use takes the fade of those already in use: its own ramp has not
    // ticked while the channel was out of use.
    for (std::int64_t c = channels_; c < channels; ++c)
        ramps_[std::size_t(c)] = ramps_[0];
    channels_ = channels;
    const bool idle = !bypassed_ && _settled();
    for (std::int64_t c = 0; c < channels; ++c) {
        Ring& ring = rings_[std::size_t(c)];
        Ramp& ramp = ramps_[std::size_t(c)];
        const float* in = input.channels[c];
        float* out = output.channels[c];
        float* samples = ring.samples.data();
        for (std::int64_t i = 0; i < n; ++i) {
            samples[std::uint64_t(ring.write_position) & ring.mask] = in[i];
            --ring.write_position;
            if (idle)
                continue;
            const float delayed = samples[std::uint64_t(ring.write_position + latency_ + 1) & ring.mask];
            if (ramp.remaining > 0) {
                ramp.current += ramp.step;
                --ramp.remaining;
            } else {
                ramp.current = ramp.target;
            }
            const float g = ramp.current;
            // At either end one side alone, so that a stale value in the other cannot leak through
            // as 0 times infinity or NaN.
            out[i] = g == 0.0f ? delayed : (g == 1.0f ? out[i] : mix(delayed, out[i], g));
        }
    }
}

} // namespace hrvn
