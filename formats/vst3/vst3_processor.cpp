#include "formats/vst3/vst3_processor.h"

#include "core/param_values.h"
#include "formats/vst3/event_order.h"
#include "formats/vst3/host_transport.h"
#include "formats/vst3/vst3_chunks.h"
#include "formats/vst3/vst3_ids.h"

#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <optional>

namespace moxa {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

/// Input copies are never shorter than this, so that a host announcing a tiny maximum still gets
/// slices of a useful length.
constexpr int32 min_copy_length = 128;

/// Each latency announcement sends the counter over this as the "Latency" value.
constexpr std::uint32_t latency_counter_span = 65536;

constexpr uint32 context_requirements =
    IProcessContextRequirements::kNeedProjectTimeMusic | IProcessContextRequirements::kNeedCycleMusic |
    IProcessContextRequirements::kNeedTempo | IProcessContextRequirements::kNeedTimeSignature |
    IProcessContextRequirements::kNeedTransportState;

/// Speakers counted as set bits, whatever they are.
int speaker_count(SpeakerArrangement arrangement) {
    return std::popcount(static_cast<std::uint64_t>(arrangement));
}

/// The usable channels of bus 0: up to `wanted`, none when the bus, its array or a channel is missing.
std::size_t usable_channels(const AudioBusBuffers* buses, int32 bus_count, std::size_t wanted) {
    if (!buses || bus_count < 1 || !buses[0].channelBuffers32 || buses[0].numChannels < 1)
        return 0;
    const auto count = std::min(wanted, static_cast<std::size_t>(buses[0].numChannels));
    for (std::size_t c = 0; c < count; ++c)
        if (!buses[0].channelBuffers32[c])
            return 0;
    return count;
}

struct Host_point {
    int32 offset = 0;
    double normalized = 0; // limited to 0..1
};

/// A point of the queue; empty when the queue does not yield it or its value is not a number at all.
std::optional<Host_point> host_point(IParamValueQueue& queue, int32 index) {
    int32 offset = 0;
    ParamValue value = 0;
    if (queue.getPoint(index, offset, value) != kResultOk || !std::isfinite(value))
        return std::nullopt;
    return Host_point{offset, std::clamp(value, 0.0, 1.0)};
}

} // namespace

Vst3_processor::Vst3_processor() {
    setControllerClass(FUID::fromTUID(controller_class_id.data()));
}

FUnknown* Vst3_processor::create_instance(void*) {
    auto* processor = new (std::nothrow) Vst3_processor;
    return processor ? static_cast<IAudioProcessor*>(processor) : nullptr;
}

tresult PLUGIN_API Vst3_processor::initialize(FUnknown* context) try {
    if (const auto result = AudioEffect::initialize(context); result != kResultOk)
        return result;
    addAudioInput(STR16("Input"), SpeakerArr::kStereo);
    addAudioOutput(STR16("Output"), SpeakerArr::kStereo);
    _events.reserve(reserved_events);
    _sort_scratch.resize(reserved_events);
    for (const auto& spec : params_by_id) {
        _last_points[spec.id].offset = -1;
        _last_points[spec.id].normalized.store(default_normalized(spec), std::memory_order_relaxed);
    }
    return kResultOk;
} catch (...) {
    return kInternalError;
}

tresult PLUGIN_API Vst3_processor::terminate() {
    return AudioEffect::terminate();
}

tresult PLUGIN_API Vst3_processor::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                      SpeakerArrangement* outputs, int32 numOuts) {
    if (!inputs || !outputs || numIns != 1 || numOuts != 1)
        return kResultFalse;
    const int in = speaker_count(inputs[0]);
    const int out = speaker_count(outputs[0]);
    if (in != out || (in != 1 && in != 2))
        return kResultFalse;
    auto* input = getAudioInput(0);
    auto* output = getAudioOutput(0);
    if (!input || !output)
        return kResultFalse;
    input->setArrangement(inputs[0]);
    output->setArrangement(outputs[0]);
    _input_channels = _output_channels = static_cast<std::size_t>(in);
    return kResultOk;
}

tresult PLUGIN_API Vst3_processor::canProcessSampleSize(int32 symbolicSampleSize) {
    return symbolicSampleSize == kSample32 ? kResultOk : kResultFalse;
}

uint32 PLUGIN_API Vst3_processor::getProcessContextRequirements() {
    return context_requirements;
}

/// Every host call that allocates ends a failure in an error code: no exception reaches the host.
tresult PLUGIN_API Vst3_processor::setupProcessing(ProcessSetup& setup) try {
    // The engine divides by the rate and sizes its delay lines by it: a rate it cannot use changes
    // nothing.
    if (!hrvn::Plug_dsp::supports_rate(setup.sampleRate))
        return kResultFalse;
    // The SDK refuses other sample sizes too, but only once everything here would have been set up.
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultOk)
        return kResultFalse;
    // Allocated first, so that a block length that cannot be had changes nothing either.
    const auto length = static_cast<std::size_t>(std::max(setup.maxSamplesPerBlock, min_copy_length));
    std::array<std::vector<float>, 2> copies;
    for (auto& copy : copies)
        copy.assign(length, 0.0f);

    // Everything the audio thread reads is set up within the gate.
    const Setup_gate::Setup setting_up(_setup_gate);
    _dsp.prepare_at_host_rate(setup.sampleRate);
    _latency = static_cast<uint32>(std::max(_dsp.latency_samples(), 0));
    _bypass.prepare(_dsp.sample_rate());
    _bypass.set_latency(_latency);
    _input_copies = std::move(copies);
    // A host may answer each announcement by setting up again: announcing an unchanged latency would
    // start the next round of that.
    _announce = _announced_latency != _latency;
    return AudioEffect::setupProcessing(setup);
} catch (...) {
    return kInternalError;
}

tresult PLUGIN_API Vst3_processor::setActive(TBool) {
    return kResultOk;
}

tresult PLUGIN_API Vst3_processor::setProcessing(TBool) {
    return kNotImplemented;
}

tresult PLUGIN_API Vst3_processor::setIoMode(IoMode) {
    return kNotImplemented;
}

tresult PLUGIN_API Vst3_processor::getRoutingInfo(RoutingInfo&, RoutingInfo&) {
    return kNotImplemented;
}

void Vst3_processor::_request_bypass(bool bypass) {
    _requested_bypass.store(bypass, std::memory_order_relaxed);
}

void Vst3_processor::_append(const Param_event& event) {
    if (_events.size() == _events.capacity())
        std::fputs("Events vector full!\n", stdout);
    _events.push_back(event);
}

void Vst3_processor::read_param_changes(IParameterChanges& changes) {
    const int32 queue_count = changes.getParameterCount();
    for (int32 q = 0; q < queue_count; ++q) {
        IParamValueQueue* queue = changes.getParameterData(q);
        if (!queue)
            continue;
        const ParamID id = queue->getParameterId();
        const int32 point_count = queue->getPointCount();

        if (id == static_cast<ParamID>(Vst3_param::bypass)) {
            // The last point is where the host leaves the switch; a queue without points changes nothing.
            for (int32 p = point_count - 1; p >= 0; --p) {
                const auto point = host_point(*queue, p);
                if (!point)
                    continue;
                const bool bypass = point->normalized >= 0.5;
                _bypass.set_bypass(bypass);
                _request_bypass(bypass);
                break;
            }
            continue;
        }
        if (id >= _last_points.size())
            continue;

        auto& last = _last_points[id];
        const auto& kind = params_by_id[id].kind;
        for (int32 p = 0; p < point_count; ++p) {
            const auto point = host_point(*queue, p);
            if (!point)
                continue;
            const int32 offset = std::max(point->offset, 0);
            const double normalized = point->normalized;
            // In 64 bits: an offset near the top of int32 less -1 would overflow.
            const auto gap = static_cast<int32>(std::clamp<std::int64_t>(
                std::int64_t{offset} - last.offset, 0, std::numeric_limits<int32>::max()));
            const int32 start = std::max(last.offset, 0);
            const double plain = to_plain(normalized, kind);
            if (gap <= 1)
                _append(Param_event{hrvn::Param_value{id, plain}, start});
            else
                _append(Param_event{hrvn::Param_ramp{id, plain, gap}, start});
            last.offset = offset;
            last.normalized.store(normalized, std::memory_order_relaxed);
        }
        last.offset = -1;
    }
    // Grows only with the list, past its reserve.
    if (_sort_scratch.size() < _events.size())
        _sort_scratch.resize(_events.capacity());
    stable_sort_by_offset(std::span{_events}, std::span{_sort_scratch});
}

void Vst3_processor::process_range(ProcessData& data, int32 count, int32 start) {
    hrvn::Process_block block = transport_block(data.processContext, start, processSetup.sampleRate);
    const auto in_offset = static_cast<std::size_t>(start - _slice_start);
    for (std::size_t c = 0; c < _engine_inputs; ++c)
        _input_ptrs[c] = _input_copies[c].data() + in_offset;
    for (std::size_t c = 0; c < _engine_outputs; ++c)
        _output_ptrs[c] = data.outputs[0].channelBuffers32[c] + start;
    block.inputs = {_input_ptrs.data(), static_cast<std::int64_t>(_engine_inputs)};
    block.side_chain_inputs = {nullptr, 0};
    block.outputs = {_output_ptrs.data(), static_cast<std::int64_t>(_engine_outputs)};
    block.sample_count = count;
    block.meters = {_meters.data(), static_cast<std::int64_t>(_meters.size())};
    block.latency_report = {0, false};
    _dsp.process(block);
}

void Vst3_processor::_process_slice(ProcessData& data, int32 start, int32 count, std::size_t& next_event) {
    _slice_start = start;
    const int32 end = start + count;

    // The engine and the cross-fade read the copies, so the host may process in place. Without an input
    // the engine hears silence.
    for (std::size_t c = 0; c < _engine_inputs; ++c) {
        float* copy = _input_copies[c].data();
        if (_has_inputs)
            std::memcpy(copy, data.inputs[0].channelBuffers32[c] + start, sizeof(float) * count);
        else
            std::fill_n(copy, count, 0.0f);
    }

    auto apply_through = [&](int32 offset) {
        while (next_event < _events.size() && _events[next_event].sample_offset <= offset)
            _dsp.on_event(_events[next_event++]);
    };

    std::array<float*, 2> outputs{};
    for (std::size_t c = 0; c < _engine_outputs; ++c)
        outputs[c] = data.outputs[0].channelBuffers32[c] + start;

    if (_bypass.fully_bypassed()) {
        // The cross-fade writes the delayed input over whatever the buffer holds.
        apply_through(end - 1);
        for (std::size_t c = 0; c < _engine_outputs; ++c)
            std::fill_n(outputs[c], count, 0.0f);
    } else {
        int32 done = start;
        apply_through(done);
        while (done < end) {
            int32 until = end;
            if (next_event < _events.size())
                until = std::min(until, _events[next_event].sample_offset);
            process_range(data, until - done, done);
            done = until;
            apply_through(done);
        }
    }

    // A mono input stands behind every output channel.
    std::array<float*, 2> dry{};
    for (std::size_t c = 0; c < _engine_outputs; ++c)
        dry[c] = _input_copies[std::min(c, _engine_inputs - 1)].data();
    _bypass.process({dry.data(), static_cast<std::int64_t>(_engine_outputs)},
                    {outputs.data(), static_cast<std::int64_t>(_engine_outputs)}, count);
}

void Vst3_processor::_send_outputs(ProcessData& data) {
    IParameterChanges* changes = data.outputParameterChanges;
    // True once the point is in the host's queue.
    auto send = [changes](ParamID id, ParamValue value) {
        if (!changes)
            return false;
        int32 index = 0;
        IParamValueQueue* queue = changes->addParameterData(id, index);
        return queue && queue->addPoint(0, value, index) == kResultOk;
    };

    for (std::uint32_t i = 0; i < _meters.size(); ++i) {
        const double value = _meters[i];
        if (!(value == _last_sent_meters[i])) {
            const auto& spec = meter_specs[i];
            const double normalized = (value - spec.min) / (spec.max - spec.min);
            send(meter_param(i), std::isnan(normalized) ? 0.0 : std::clamp(normalized, 0.0, 1.0));
        }
        _last_sent_meters[i] = value;
    }

    if (_announce) {
        // Counts 1 to 65536 and round again, so every announcement differs from the one before and
        // stays within 0..1. One that finds no queue is tried again in the next block.
        const std::uint32_t counter = _latency_counter % latency_counter_span + 1;
        if (send(static_cast<ParamID>(Vst3_param::latency), double(counter) / latency_counter_span)) {
            _latency_counter = counter;
            _announced_latency = _latency;
            _announce = false;
        }
    }

    // There is always hiss: no output is silent.
    if (data.outputs)
        for (int32 b = 0; b < data.numOutputs; ++b)
            data.outputs[b].silenceFlags = 0;
}

void Vst3_processor::_silence(ProcessData& data) {
    if (data.symbolicSampleSize != kSample32 || data.numSamples <= 0)
        return;
    const auto outputs = usable_channels(data.outputs, data.numOutputs, _output_channels);
    for (std::size_t c = 0; c < outputs; ++c)
        std::fill_n(data.outputs[0].channelBuffers32[c], data.numSamples, 0.0f);
    if (outputs > 0)
        data.outputs[0].silenceFlags = (std::uint64_t{1} << outputs) - 1;
}

tresult PLUGIN_API Vst3_processor::process(ProcessData& data) try {
    // A setup under way owns the engine, the cross-fade and what is sent: this block is silence.
    const Setup_gate::Block block(_setup_gate);
    if (!block) {
        _silence(data);
        return kResultOk;
    }
    _restored.take([this](std::uint32_t id, double plain) {
        _dsp.on_event(Param_event{hrvn::Param_value{id, plain}, 0});
    });
    if (const auto request = _bypass_request.exchange(no_request, std::memory_order_acquire);
        request != no_request)
        _bypass.set_bypass(request == request_on);

    _events.clear();
    if (data.inputParameterChanges)
        read_param_changes(*data.inputParameterChanges);
    _meters.fill(0.0f);

    const int32 samples = std::max(data.numSamples, 0);
    // Buffers of another sample size are not ours to read or write.
    const bool floats = data.symbolicSampleSize == kSample32;
    const auto inputs = floats ? usable_channels(data.inputs, data.numInputs, _input_channels) : 0;
    const auto outputs = floats ? usable_channels(data.outputs, data.numOutputs, _output_channels) : 0;
    // Empty until setupProcessing: the engine is not prepared then.
    const auto slice_length = static_cast<int32>(_input_copies[0].size());
    std::size_t next_event = 0;
    if (samples > 0 && outputs > 0) {
        if (slice_length == 0) {
            for (std::size_t c = 0; c < outputs; ++c)
                std::fill_n(data.outputs[0].channelBuffers32[c], samples, 0.0f);
        } else {
            _has_inputs = inputs > 0;
            _engine_inputs = _has_inputs ? inputs : _input_channels;
            _engine_outputs = outputs;
            // A block longer than announced runs in slices that fit the copies.
            for (int32 start = 0; start < samples; start += slice_length)
                _process_slice(data, start, std::min(slice_length, samples - start), next_event);
        }
    }
    // Events past the block's end, and those of a block the engine did not run, still reach it.
    while (next_event < _events.size())
        _dsp.on_event(_events[next_event++]);

    _send_outputs(data);
    return kResultOk;
} catch (...) {
    return kResultOk; // only growing the event list can throw; the block ends there
}

tresult PLUGIN_API Vst3_processor::setState(IBStream* state) try {
    const auto restore = read_processor_chunk(state);
    if (!restore)
        return kResultFalse;
    for (std::uint32_t id = 0; id < _last_points.size(); ++id) {
        const auto& normalized = restore->normalized[id];
        if (!normalized)
            continue;
        _restored.put(id, to_plain(*normalized, params_by_id[id].kind));
        _last_points[id].normalized.store(*normalized, std::memory_order_relaxed);
    }
    if (restore->bypass) {
        const bool bypass = *restore->bypass >= 0.5;
        _bypass_request.store(bypass ? request_on : request_off, std::memory_order_release);
        _request_bypass(bypass);
    }
    return kResultOk;
} catch (...) {
    return kInternalError;
}

tresult PLUGIN_API Vst3_processor::getState(IBStream* state) try {
    if (!state)
        return kResultFalse;
    std::array<double, product_param_count> values{};
    for (std::size_t id = 0; id < values.size(); ++id)
        values[id] = _last_points[id].normalized.load(std::memory_order_relaxed);
    return write_processor_chunk(state, values.data(), _requested_bypass.load(std::memory_order_relaxed))
               ? kResultOk
               : kResultFalse;
} catch (...) {
    return kInternalError;
}

} // namespace moxa
