#pragma once
// The audio side of one instance: the engine and the bypass cross-fade over the host's buffers, with the
// values that reach them and the meters that leave them. Every field that another thread touches is a
// ring or an atomic word.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "core/meter_spec.h"
#include "core/spsc_ring.h"
#include "core/ui_action.h"
#include "dsp/bypass_xfade.h"
#include "dsp/plug_dsp.h"
#include "formats/aax/source/aax_instrument_info.h"
#include "formats/aax/source/aax_monolithic_parameters.h"

namespace moxa {

/// The bypass that a restored chunk asks for; the render takes it before its next block.
struct Bypass_request {
    bool bypass = false;
    bool valid = false;
};

class Aax_render {
public:
    /// Samples per slice: the input is copied a slice at a time before the engine may overwrite it.
    static constexpr std::int64_t slice_samples = 256;
    static constexpr std::uint32_t value_count = 5;

    /// [main thread] A new engine at its defaults; nothing is rendered before prepare.
    Aax_render();

    /// [main thread, before rendering] Prepares the engine and the cross-fade; false, and nothing prepared,
    /// for a rate the engine does not run at (`Plug_dsp::supports_rate`).
    bool prepare(float sample_rate);
    bool prepared() const { return _prepared; }
    /// The engine's latency in samples after prepare.
    std::int32_t latency() const { return _engine->latency_samples(); }

    /// [audio thread] One host buffer: the due host values, the editor's direct values, the engine, the
    /// cross-fade and the meters.
    void render(AAX_SInstrumentRenderInfo* info, std::int32_t channel_count,
                const TParamValPair* const* pairs, std::int32_t pair_count);

    /// [any thread but the audio thread] The host's transport notification.
    void notification(AAX_CTypeID type, const void* data, std::uint32_t size);

    /// [main thread] A restored chunk's bypass, applied by the render before its next block.
    void request_bypass(bool bypass);
    /// [any thread] The bypass last asked for, by the host's parameter or by a restored chunk.
    bool requested_bypass() const { return _requested_bypass.load(std::memory_order_acquire); }

    /// [UI thread, the only producer] An editor action for the render. A value that finds the ring full
    /// waits in its parameter's slot, so that the newest one still arrives.
    void push_ui_action(const Ui_action& action);
    /// [UI thread, the only consumer] One meter update from the render.
    bool pop_meter(Set_meter& update);
    /// [UI thread, the only consumer] Drops the meter updates that wait in the ring.
    void drop_meters();
    /// [any thread] The meter values the render sent last (input, output).
    std::array<double, 2> last_sent_meters() const;

    /// For tests: the engine, the cross-fade and the transport flag as the render sees them.
    const hrvn::Plug_dsp& engine() const { return *_engine; }
    const hrvn::Bypass_xfade& cross_fade() const { return _xfade; }
    bool transport_recording() const { return _recording.load(std::memory_order_relaxed); }

private:
    void _apply_pair(const TParamValPair& pair);
    void _apply_editor_values();
    void _process(AAX_SInstrumentRenderInfo* info, std::int32_t channels, std::int64_t samples);
    void _send_meters();

    std::unique_ptr<hrvn::Plug_dsp> _engine;
    bool _prepared = false;
    std::array<float*, 2> _inputs{};
    float* _side_chain = nullptr;
    std::array<float*, 2> _outputs{};
    std::array<float, 2> _meter_peaks{};
    std::array<double, 2> _last_sent{};
    std::array<std::atomic<double>, 2> _last_sent_shared{};
    Spsc_ring<Ui_action, 32> _ui_to_render;
    Spsc_ring<Set_meter, 64> _meters;
    // A value per parameter that did not fit the ring: its bits and whether one waits.
    std::array<std::atomic<double>, value_count> _overflow_values{};
    std::array<std::atomic<bool>, value_count> _overflow_waiting{};
    hrvn::Bypass_xfade _xfade;
    std::atomic<bool> _recording{false};
    std::atomic<Bypass_request> _bypass_request{};
    std::atomic<bool> _requested_bypass{false};
    // The host's input of the current slice, kept before the engine writes the outputs.
    std::array<std::array<float, slice_samples>, 2> _input_copy{};
};

} // namespace moxa
