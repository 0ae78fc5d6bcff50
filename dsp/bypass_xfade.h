#pragma once
// The host's bypass as a 20 ms cross-fade, per channel, between the processed output and the input
// delayed by the plug-in's latency, on the host's float buffers after the engine has run.

#include "dsp/process_block.h"

#include <array>
#include <cstdint>
#include <vector>

namespace hrvn {

class Bypass_xfade {
public:
    /// [audio thread]
    void set_bypass(bool bypassed);
    /// [UI thread, processing stopped] Resizes and clears the delay rings.
    void set_latency(std::uint32_t samples);
    /// [UI thread, processing stopped] Any fade in progress jumps to its end.
    void prepare(float sample_rate);
    /// [audio thread] `input` is the host's unprocessed input, `output` the engine's output,
    /// overwritten in place. A null channel pointer makes the call do nothing.
    void process(const Channel_span& input, const Channel_span& output, std::int64_t sample_count);
    /// [audio thread] Bypassed and no fade running on the channels the last block had: the adapters
    /// skip the engine.
    bool fully_bypassed() const;

    bool bypassed() const { return bypassed_; }
    std::uint32_t latency() const { return latency_; }
    /// Current gain of the processed signal on a channel (1 processed, 0 delayed input).
    float gain(int channel) const { return ramps_[std::size_t(channel)].current; }

private:
    struct Ring {
        std::vector<float> samples;
        std::int64_t write_position = 0;
        std::uint64_t mask = 0;
    };
    struct Ramp {
        float rate = 48000.0f;
        float time_ms = 20.0f;
        float target = 1.0f;
        float current = 1.0f;
        float step = 0.0f;
        std::int32_t remaining = 0;
    };

    /// No fade running on a channel in use; a mono instance never ticks the second ramp.
    bool _settled() const;

    bool bypassed_ = false;
    std::uint32_t latency_ = 0;
    std::int64_t channels_ = 2; // of the last block processed
    std::array<Ring, 2> rings_{};
    std::array<Ramp, 2> ramps_{};
};

} // namespace hrvn
