/*
 * Renders one instance's audio and carries values between the host, the editor and the engine. A
 * render call first applies what is waiting: a restored bypass, the host's parameter pairs, then
 * the editor's values from a ring and its overflow slots. It then cuts the host buffer into
 * slices, runs the engine on them unless fully bypassed, passes them through the cross-fade, and
 * sends changed meter values to the UI through a second ring. Until prepare has succeeded the
 * outputs get silence. The order of stores and loads on the shared atomics matters, so those lines
 * must not be swapped.
 */
#include "formats/aax/source/aax_render.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/param_values.h"
#include "core/product_params.h"
#include "formats/aax/source/aax_param_id.h"

namespace moxa {

namespace {

/// The transport's values; each stays zero when the host cannot give it.
struct Transport_values {
    double tempo = 0;
    std::int32_t numerator = 0;
    std::int32_t denominator = 0;
    bool playing = false;
    std::int64_t ticks = 0;
    bool cycle = false;
    std::int64_t cycle_start = 0;
    std::int64_t cycle_end = 0;
    std::int64_t sample = 0;
    std::int64_t ticks_per_beat = 0;
};

Transport_values read_transport(AAX_IMIDINode* node) {
    Transport_values t;
    AAX_ITransport* transport = node ? node->GetTransport() : nullptr;
    if (!transport)
        return t;
    const auto keep = [](AAX_Result r, auto& out, auto value) {
        if (r == AAX_SUCCESS)
            out = value;
    };
    double tempo = 0;
    keep(transport->GetCurrentTempo(&tempo), t.tempo, tempo);
    std::int32_t num = 0, den = 0;
    // Both halves of the meter are taken under one check, so a failed call leaves both at zero.
    if (transport->GetCurrentMeter(&num, &den) == AAX_SUCCESS) {
        t.numerator = num;
        t.denominator = den;
    }
    bool playing = false;
    keep(transport->IsTransportPlaying(&playing), t.playing, playing);
    std::int64_t ticks = 0;
    keep(transport->GetCurrentTickPosition(&ticks), t.ticks, ticks);
    bool cycle = false;
    std::int64_t start = 0, end = 0;
    if (transport->GetCurrentLoopPosition(&cycle, &start, &end) == AAX_SUCCESS) {
        t.cycle = cycle;
        t.cycle_start = start;
        t.cycle_end = end;
    }
    std::int64_t sample = 0;
    keep(transport->GetCurrentNativeSampleLocation(&sample), t.sample, sample);
    std::int64_t per_beat = 0;
    keep(transport->GetCurrentTicksPerBeat(&per_beat), t.ticks_per_beat, per_beat);
    return t;
}

/// In beats; without a tick rate from the host there is no position to give, so it is 0.
double beats(std::int64_t ticks, std::int64_t ticks_per_beat) {
    // The casts come before the division so that the fraction survives: 2400 ticks at 960 per beat
    // give 2.5, not 2.
    return ticks_per_beat != 0 ? static_cast<double>(ticks) / static_cast<double>(ticks_per_beat) : 0.0;
}

} // namespace

Aax_render::Aax_render() : _engine(std::make_unique<hrvn::Plug_dsp>()) {}

bool Aax_render::prepare(float sample_rate) {
    if (!_engine->prepare_at_host_rate(sample_rate))
        return false;
    _xfade.prepare(sample_rate);
    // Asked for after the engine is prepared, because the latency holds for the prepared engine.
    _xfade.set_latency(static_cast<std::uint32_t>(_engine->latency_samples()));
    _prepared = true;
    return true;
}

void Aax_render::notification(AAX_CTypeID type, const void* data, std::uint32_t size) {
    // The recording flag is the tenth byte of the host's transport state.
    if (type == AAX_eNotificationEvent_TransportStateChanged && data && size >= 10)
        _recording.store(static_cast<const unsigned char*>(data)[9] != 0, std::memory_order_relaxed);
}

void Aax_render::request_bypass(bool bypass) {
    // This word answers requested_bypass() at once, even if no block is rendered for a while; the
    // next one is a message that the render takes out.
    _requested_bypass.store(bypass, std::memory_order_release);
    // Value and flag travel in one atomic, so the render cannot see a valid request with an older
    // bypass. Of two requests before a block, the later one replaces the earlier.
    _bypass_request.store({bypass, true}, std::memory_order_release);
}

void Aax_render::push_ui_action(const Ui_action& action) {
    const auto* set = std::get_if<Set_param>(&action);
    // An overflow slot exists for a Set_param with an id below value_count; other actions have the
    // ring alone.
    const bool slot = set && set->id < value_count;
    // While an older value of the parameter waits in its slot, a newer one goes there too, so that the
    // render never applies the older one last.
    if (slot && _overflow_waiting[set->id].load(std::memory_order_acquire)) {
        _overflow_values[set->id].store(set->value, std::memory_order_relaxed);
        // Set again although it was just seen set: the render may have emptied the slot since the
        // check, and without the flag this value would lie there unread.
        _overflow_waiting[set->id].store(true, std::memory_order_release);
        return;
    }
    // An action without a slot is dropped when the ring is full. For anything but a Set_param this
    // costs nothing, since _apply_editor_values passes over it.
    if (_ui_to_render.push(action) || !slot)
        return;
    // The value is stored before the flag. The release store below pairs with the acquire exchange
    // in _apply_editor_values, so a render that sees the flag also sees this value or a newer one.
    _overflow_values[set->id].store(set->value, std::memory_order_relaxed);
    _overflow_waiting[set->id].store(true, std::memory_order_release);
}

bool Aax_render::pop_meter(Set_meter& update) {
    const auto m = _meters.pop();
    if (m)
        update = *m;
    return m.has_value();
}

void Aax_render::drop_meters() {
    while (_meters.pop()) {
    }
}

// The two loads are independent, so the pair can mix the input of one block with the output of
// another.
std::array<double, 2> Aax_render::last_sent_meters() const {
    return {_last_sent_shared[0].load(std::memory_order_relaxed),
            _last_sent_shared[1].load(std::memory_order_relaxed)};
}

void Aax_render::_apply_pair(const TParamValPair& pair) {
    if (!pair.identifier || !pair.value)
        return;
    // Bypass is handled before the identifier is parsed, because it goes to the cross-fade and not
    // to the engine.
    if (std::strcmp(pair.identifier, MasterBypassID) == 0) {
        bool b = false;
        if (!pair.value->GetValueAsBool(&b))
            return;
        _requested_bypass.store(b, std::memory_order_release);
        _xfade.set_bypass(b);
        return;
    }
    const auto index = parse_aax_param_id(pair.identifier);
    if (!index || *index >= value_count)
        return;
    double value = 0;
    std::int32_t i = 0;
    bool b = false;
    // The first type that the value answers to wins, and all of them end up as a double: an
    // integer 3 becomes 3.0, true becomes 1.0. A value that answers to none is ignored.
    if (pair.value->GetValueAsDouble(&value)) {
    } else if (pair.value->GetValueAsInt32(&i)) {
        value = i;
    } else if (pair.value->GetValueAsBool(&b)) {
        value = b ? 1.0 : 0.0;
    } else {
        return;
    }
    // The host's value goes in as it comes, whereas _apply_editor_values has to convert with
    // to_plain first.
    _engine->on_event({hrvn::Param_value{*index, value}, 0});
}

void Aax_render::_apply_editor_values() {
    // The ring is emptied before the slots are looked at: a value lands in a slot after the ring
    // was found full, so it is newer than what the ring held then.
    while (const auto action = _ui_to_render.pop()) {
        const auto* set = std::get_if<Set_param>(&*action);
        if (set && set->id < params_by_id.size())
            _engine->on_event(
                {hrvn::Param_value{set->id, to_plain(set->value, params_by_id[set->id].kind)}, 0});
    }
    for (std::uint32_t id = 0; id < value_count; ++id)
        if (_overflow_waiting[id].exchange(false, std::memory_order_acquire)) {
            const double v = _overflow_values[id].load(std::memory_order_relaxed);
            _engine->on_event({hrvn::Param_value{id, to_plain(v, params_by_id[id].kind)}, 0});
        }
}

void Aax_render::render(AAX_SInstrumentRenderInfo* info, std::int32_t channel_count,
                        const TParamValPair* const* pairs, std::int32_t pair_count) {
    // The exchange leaves an invalid request behind, so each one is applied once. It comes before
    // the host's pairs, so a bypass pair in the same block has the last word.
    const Bypass_request request = _bypass_request.exchange({}, std::memory_order_acq_rel);
    if (request.valid)
        _xfade.set_bypass(request.bypass);
    for (std::int32_t i = 0; i < pair_count; ++i)
        if (pairs[i])
            _apply_pair(*pairs[i]);
    // Runs after the host's pairs, so the editor's value holds when both set one parameter. It
    // also runs before the buffer checks, so a call without audio still takes in the values.
    _apply_editor_values();

    // The buffer arrays have room for two channels; a negative count becomes 0 and ends the call
    // below.
    const std::int32_t channels = std::clamp(channel_count, 0, 2);
    const std::int64_t samples =
        info && info->mNumSamples ? std::max<std::int32_t>(*info->mNumSamples, 0) : 0;
    if (!info || !info->mAudioInputs || !info->mAudioOutputs || channels == 0)
        return;
    for (std::int32_t c = 0; c < channels; ++c) {
        _inputs[static_cast<std::size_t>(c)] = info->mAudioInputs[c];
        _outputs[static_cast<std::size_t>(c)] = info->mAudioOutputs[c];
    }
    if (!_prepared) {
        // Without a usable rate nothing is rendered: the host hears silence.
        for (std::int32_t c = 0; c < channels; ++c)
            if (_outputs[static_cast<std::size_t>(c)])
                std::fill_n(_outputs[static_cast<std::size_t>(c)], samples, 0.0f);
        return;
    }
    _process(info, channels, samples);
    _send_meters();
}

void Aax_render::_process(AAX_SInstrumentRenderInfo* info, std::int32_t channels, std::int64_t samples) {
    for (std::int32_t c = 0; c < channels; ++c)
        if (!_inputs[static_cast<std::size_t>(c)] || !_outputs[static_cast<std::size_t>(c)])
            return;
    const Transport_values t = read_transport(info->mTransportNode);
    // Decided once per block, so a fade that completes midway does not stop the engine between two
    // slices.
    const bool run_engine = !_xfade.fully_bypassed();
    const double rate = _engine->sample_rate();

    for (std::int64_t start = 0; start < samples; start += slice_samples) {
        // A block of 600 samples is cut into 256, 256 and 88; _input_copy has room for no more
        // than slice_samples per channel.
        const std::int64_t n = std::min(slice_samples, samples - start);
        std::array<float*, 2> in{};
        std::array<float*, 2> out{};
        std::array<float*, 2> copy{};
        for (std::int32_t c = 0; c < channels; ++c) {
            const auto i = static_cast<std::size_t>(c);
            in[i] = _inputs[i] + start;
            out[i] = _outputs[i] + start;
            copy[i] = _input_copy[i].data();
            std::copy_n(in[i], n, copy[i]);
        }
        if (run_engine) {
            // Each slice starts later in the project by the samples before it.
            const double slice_beats = t.playing ? static_cast<double>(start) / rate * t.tempo / 60.0 : 0.0;
            hrvn::Process_block block;
            block.sample_position = t.sample + start;
            // The transport is read once per block, so later slices add their own offset. At 48000
            // Hz and a tempo of 120, the slice at sample 256 lies 256 / 48000 * 120 / 60, about
            // 0.0107 beats, further on; a stopped transport adds nothing.
            block.musical_position = beats(t.ticks, t.ticks_per_beat) + slice_beats;
            block.cycle_start = beats(t.cycle_start, t.ticks_per_beat);
            block.cycle_end = beats(t.cycle_end, t.ticks_per_beat);
            block.tempo = t.tempo;
            block.second_tempo = t.tempo;
            block.time_signature_numerator = t.numerator;
            block.time_signature_denominator = t.denominator;
            block.playing = t.playing;
            block.cycle_active = t.cycle;
            block.recording = _recording.load(std::memory_order_relaxed);
            block.inputs = {in.data(), channels};
            // The count of 0 means that no side-chain channel is offered, whatever the pointer
            // holds.
            block.side_chain_inputs = {&_side_chain, 0};
            block.outputs = {out.data(), channels};
            block.sample_count = n;
            block.meters = {_meter_peaks.data(), 2};
            block.latency_report = {0, false};
            _engine->process(block);
        }
        // Runs for bypassed slices too, where it has the copied input but no fresh engine output
        // to work with.
        _xfade.process({copy.data(), channels}, {out.data(), channels}, n);
    }
}

void Aax_render::_send_meters() {
    for (std::uint32_t i = 0; i < 2; ++i) {
        const double v = _meter_peaks[i];
        // A value equal to the last one is not sent, so a steady 0.5 goes out once. NaN differs
        // from everything, itself included, and goes out every block.
        if (v != _last_sent[i] || std::isnan(v)) {
            _meters.push({i, v});
            _last_sent[i] = v;
            // _last_sent belongs to the render alone; this atomic copy is for last_sent_meters on
            // other threads.
            _last_sent_shared[i].store(v, std::memory_order_relaxed);
        }
        // Cleared after the whole block, so its slices share one pair of peaks. While the engine
        // is bypassed the peaks stay 0, which sends a single 0 and then nothing.
        _meter_peaks[i] = 0.0f;
    }
}

} // namespace moxa
