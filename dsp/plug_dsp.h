#pragma once
// The per-instance engine both format adapters drive: parameter smoothing, the chain, the delayed dry
// path and the power switch's cross-fade, the peak meters and the latency.

#include "dsp/dry_delay.h"
#include "dsp/dsp_chain.h"
#include "dsp/float64x2.h"
#include "dsp/linear_ramp.h"
#include "dsp/param_event.h"
#include "dsp/process_block.h"

#include <array>
#include <cstdint>

namespace hrvn {

class Plug_dsp {
public:
    static constexpr std::size_t chunk_size = 128;
    static constexpr std::uint32_t param_count = 5;
    static constexpr std::uint32_t enabled_index = 0;

    /// [UI thread] Every parameter at its default.
    Plug_dsp();

    /// The rates the engine runs at, in Hz. Below the floor its output is no longer shown to stay
    /// finite and bounded; above the ceiling, which no host uses, its delay lines grow without need.
    static constexpr double min_sample_rate = 1000.0;
    static constexpr double max_sample_rate = 1536000.0;
    /// False for NaN too.
    static constexpr bool supports_rate(double sample_rate) {
        return sample_rate >= min_sample_rate && sample_rate <= max_sample_rate;
    }

    /// [UI thread, processing stopped] Again whenever the rate or setup changes. A rate that
    /// `supports_rate` refuses changes nothing and gives false.
    bool prepare(float sample_rate);
    /// [UI thread, processing stopped] For hosts that give the rate in double: checked before it is
    /// narrowed to float.
    bool prepare_at_host_rate(double sample_rate);

    /// [audio thread] Reads the inputs and writes the outputs and meters in place.
    void process(Process_block& block);
    /// [audio thread] Applies one event now.
    void on_event(const Param_event& event);
    /// [audio thread] Retargets a parameter in plain units, clamped to its range. An index above 4 or
    /// a NaN changes nothing.
    void set_param(std::uint32_t index, float value);

    /// The chain's delay in milliseconds.
    double latency_ms() const;
    /// [any thread, after prepare] The chain's delay in whole samples, rounded up.
    std::int32_t latency_samples() const { return latency_; }

    float sample_rate() const { return sample_rate_; }
    std::uint64_t sample_counter() const { return sample_counter_; }
    std::uint32_t tick_length() const { return std::uint32_t(tick_mask_ + 1); }
    const Linear_ramp& smoother(std::uint32_t index) const { return smoothers_[index]; }
    const Linear_ramp& enable_ramp() const { return enable_; }
    const Dsp_chain& chain() const { return chain_; }
    const Dry_delay& dry_delay() const { return dry_; }
    double tracked_musical_position() const { return musical_position_; }
    std::int64_t tracked_sample_position() const { return sample_position_; }
    bool playing() const { return playing_; }

private:
    void _tick();
    void _track_transport(const Process_block& block);
    /// host: the input as it is, for the dry path; x: the chain's, processed in place into the output.
    void _run(const wvx::float64x2* host, wvx::float64x2* x, std::size_t n, float& input_peak,
              float& output_peak);

    float sample_rate_ = 48000.0f;
    std::uint64_t sample_counter_ = 0;
    std::int32_t latency_ = 0;
    bool playing_ = false;
    double musical_position_ = 0.0;
    std::int64_t sample_position_ = 0;
    std::array<wvx::float64x2, chunk_size> chunk_{};
    Dry_delay dry_; // its ring stays empty until prepare
    std::array<Linear_ramp, param_count> smoothers_{};
    std::uint64_t tick_mask_ = 15;
    Dsp_chain chain_{};
    Linear_ramp enable_{.target = 1.0f, .current = 1.0f};
};

} // namespace hrvn
