#pragma once
// The audio side of one VST3 instance: owns the engine and the soft bypass, turns the host's parameter
// queues into timed events, and reports meters and latency back through output parameters.

#include "core/product_params.h"
#include "dsp/bypass_xfade.h"
#include "dsp/plug_dsp.h"
#include "formats/vst3/restore_slots.h"
#include "formats/vst3/setup_gate.h"

#include "public.sdk/source/vst/vstaudioeffect.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace moxa {

using hrvn::Bypass_xfade;
using hrvn::Param_event;
using hrvn::Plug_dsp;

class Vst3_processor : public Steinberg::Vst::AudioEffect {
public:
    /// Room for the events of one block; past it the list grows, which allocates on the audio thread.
    static constexpr std::size_t reserved_events = 213;

    Vst3_processor();

    /// [UI thread] The factory's create function: the new object with one reference, the caller's.
    static Steinberg::FUnknown* create_instance(void* context);

    // [UI thread, processing stopped]
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;
    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                     Steinberg::int32 numIns,
                                                     Steinberg::Vst::SpeakerArrangement* outputs,
                                                     Steinberg::int32 numOuts) override;
    Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 symbolicSampleSize) override;
    Steinberg::uint32 PLUGIN_API getLatencySamples() override { return _latency; }
    Steinberg::uint32 PLUGIN_API getTailSamples() override { return 0; }
    Steinberg::uint32 PLUGIN_API getProcessContextRequirements() override;
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API setIoMode(Steinberg::Vst::IoMode mode) override;
    Steinberg::tresult PLUGIN_API getRoutingInfo(Steinberg::Vst::RoutingInfo& inInfo,
                                                 Steinberg::Vst::RoutingInfo& outInfo) override;

    /// [audio thread] Always kResultOk.
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;

    // [any non-audio thread, also while processing]
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) override;

    /// [any thread] The number of events the list holds without growing.
    std::size_t event_capacity() const { return _events.capacity(); }
    /// [between blocks] The engine as the last block left it: what it took of the host's transport.
    const Plug_dsp& engine() const { return _dsp; }

private:
    /// The most recent host point of one parameter: its offset in the current block (-1 between
    /// blocks, audio thread only) and its normalized value, which getState reads from another thread.
    struct Last_point {
        std::int32_t offset = -1;
        std::atomic<double> normalized{0.0};
    };

    /// {bypass; valid}, exchanged as one word.
    enum Bypass_request : std::uint8_t { no_request = 0, request_off = 1, request_on = 2 };

    void read_param_changes(Steinberg::Vst::IParameterChanges& changes);
    void _append(const Param_event& event);
    void _process_slice(Steinberg::Vst::ProcessData& data, std::int32_t start, std::int32_t count,
                        std::size_t& next_event);
    void process_range(Steinberg::Vst::ProcessData& data, std::int32_t count, std::int32_t start);
    void _send_outputs(Steinberg::Vst::ProcessData& data);
    void _silence(Steinberg::Vst::ProcessData& data);
    void _request_bypass(bool bypass);

    // Set by setBusArrangements.
    std::size_t _input_channels = 2;
    std::size_t _output_channels = 2;

    std::array<std::vector<float>, 2> _input_copies; ///< sized by setupProcessing
    std::array<float*, 2> _input_ptrs{};
    std::array<float*, 2> _output_ptrs{};

    /// Input and output peaks of the current block.
    std::array<float, product_meter_count> _meters{};

    /// Restored values, newest per parameter: setState writes, process takes.
    Restore_slots<product_param_count> _restored;
    std::array<Last_point, product_param_count> _last_points;
    std::array<double, product_meter_count> _last_sent_meters{};

    std::vector<Param_event> _events;
    /// The sort's second list, never shorter than `_events`.
    std::vector<Param_event> _sort_scratch;
    Plug_dsp _dsp;

    /// Between setupProcessing and process, when a host lets them overlap.
    Setup_gate _setup_gate;

    std::uint32_t _latency = 0;
    /// Set by setupProcessing when the latency differs from the one last announced (none at first);
    /// cleared once an announcement has gone out.
    bool _announce = false;
    std::optional<std::uint32_t> _announced_latency;
    /// Counts latency announcements; each one sends a new value of the "Latency" parameter.
    std::uint32_t _latency_counter = 0;

    std::atomic<std::uint8_t> _bypass_request{no_request};
    /// The bypass the host or a restored chunk asked for last; what getState writes.
    std::atomic<bool> _requested_bypass{false};

    // The current block's channels as the engine sees them [audio thread].
    bool _has_inputs = false;
    std::size_t _engine_inputs = 0;
    std::size_t _engine_outputs = 0;
    std::int32_t _slice_start = 0;

    Bypass_xfade _bypass;
};

} // namespace moxa
