/*
 * Loads a VST3 bundle once per program and drives its first audio effect class the way a
 * workstation would. An instance takes its component and controller from a provider, and `reset`
 * puts the processor through the stop, set up, start cycle. Parameter points gather in `_inputs`
 * until the next block. Both process calls end in `_run`, which plays the block, passes the output
 * parameters to the controller and then answers latency restarts. `_outputs` keeps its contents
 * until the next block, so `sent` can be asked between blocks.
 */
#include "tests/hosts/vst3/vst3_test_host.h"

#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <algorithm>

namespace pelmot_host {

namespace {
std::string& bundle_path() {
    static std::string path = PELMOT_VST3_BUNDLE;
    return path;
}
} // namespace

// Has no effect after the first `get`, which reads the path a single time.
void Loaded_module::use_bundle(std::string path) {
    bundle_path() = std::move(path);
}

// A failed load is kept too: later calls return the same empty module and its `error` without
// trying again.
Loaded_module& Loaded_module::get() {
    static Loaded_module loaded = [] {
        // Static because the plug-in context set below points at it for the rest of the program;
        // it is in place before the module is created.
        static HostApplication host;
        PluginContextFactory::instance().setPluginContext(static_cast<IHostApplication*>(&host));
        Loaded_module m;
        m.module = VST3::Hosting::Module::create(bundle_path(), m.error);
        return m;
    }();
    return loaded;
}

Instance::Instance(double rate, int32 max_block, int32 channels) : channels(channels) {
    auto& loaded = Loaded_module::get();
    if (!loaded.module)
        return;
    const auto& factory = loaded.module->getFactory();
    for (const auto& info : factory.classInfos())
        if (info.category() == kVstAudioEffectClass) {
            _provider = std::make_unique<PlugProvider>(factory, info, true);
            break;
        }
    // An early return leaves `processor` and `controller` null, which is what `ok` reports.
    if (!_provider || !_provider->initialize())
        return;
    component = _provider->getComponentPtr();
    controller = _provider->getControllerPtr();
    controller->setComponentHandler(&handler);
    processor = FUnknownPtr<IAudioProcessor>(component);
    // Any count other than 1 gets the stereo arrangement.
    SpeakerArrangement arrangement = channels == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo;
    processor->setBusArrangements(&arrangement, 1, &arrangement, 1);
    component->activateBus(kAudio, kInput, 0, true);
    component->activateBus(kAudio, kOutput, 0, true);
    reset(rate, max_block);
}

// The handler is detached before it is destroyed as a member, and the interface pointers are
// released before the provider they came from.
Instance::~Instance() {
    if (processor) {
        processor->setProcessing(false);
        component->setActive(false);
    }
    if (controller)
        controller->setComponentHandler(nullptr);
    processor = nullptr;
    component = nullptr;
    controller = nullptr;
    _provider.reset();
}

// VST3 takes a new setup only while the component is inactive, hence the stop first. Rate and
// block size are kept so that a latency restart can repeat the setup.
void Instance::reset(double rate, int32 max_block) {
    _rate = rate;
    _max_block = max_block;
    processor->setProcessing(false);
    component->setActive(false);
    ProcessSetup setup{kRealtime, kSample32, max_block, rate};
    processor->setupProcessing(setup);
    component->setActive(true);
    processor->setProcessing(true);
    latency = processor->getLatencySamples();
}

// Points for one id share a queue; `offset` counts samples from the start of the next block.
void Instance::point(ParamID id, int32 offset, ParamValue value) {
    int32 index = 0;
    if (auto* queue = _inputs.addParameterData(id, index))
        queue->addPoint(offset, value, index);
}

tresult play(IAudioProcessor& processor, float** inputs, float** outputs, int32 channels, int32 samples,
             IParameterChanges* changes, IParameterChanges* output_changes) {
    AudioBusBuffers in_bus;
    in_bus.numChannels = channels;
    in_bus.channelBuffers32 = inputs;
    AudioBusBuffers out_bus;
    out_bus.numChannels = channels;
    out_bus.channelBuffers32 = outputs;
    ProcessData data;
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = samples;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &in_bus;
    data.outputs = &out_bus;
    data.inputParameterChanges = changes;
    data.outputParameterChanges = output_changes;
    data.processContext = nullptr; // no transport
    return processor.process(data);
}

void Instance::_run(float** in, float** out, int32 samples) {
    _outputs.clearQueue();
    play(*processor, in, out, channels, samples, &_inputs, &_outputs);
    // Cleared after the call, so each point reaches one block only.
    _inputs.clearQueue();

    // What a workstation does with the outputs: each value to the controller, then the restarts.
    handler.restarts.clear();
    for (int32 q = 0; q < _outputs.getParameterCount(); ++q) {
        auto* queue = _outputs.getParameterData(q);
        int32 offset = 0;
        ParamValue value = 0;
        if (queue && queue->getPoint(queue->getPointCount() - 1, offset, value) == kResultOk)
            controller->setParamNormalized(queue->getParameterId(), value);
    }
    // A copy, because `reset` may make the plug-in request another restart, which would grow the
    // handler's vector during the loop.
    const auto restarts = handler.restarts;
    for (int32 flags : restarts) {
        if (!(flags & kLatencyChanged))
            continue;
        if (set_up_again_on_restart)
            reset(_rate, _max_block);
        latency = processor->getLatencySamples();
    }
}

Channels Instance::process(const Channels& input) {
    const auto samples = static_cast<int32>(input.empty() ? 0 : input[0].size());
    // The plug-in gets non-const pointers, so it works on a copy and the caller's input stays as
    // it was.
    Channels in = input;
    Channels out(in.size(), std::vector<float>(static_cast<std::size_t>(samples)));
    std::vector<float*> in_ptrs, out_ptrs;
    for (std::size_t c = 0; c < in.size(); ++c) {
        in_ptrs.push_back(in[c].data());
        out_ptrs.push_back(out[c].data());
    }
    _run(in_ptrs.data(), out_ptrs.data(), samples);
    return out;
}

void Instance::process_in_place(Channels& buffers) {
    std::vector<float*> ptrs;
    for (auto& c : buffers)
        ptrs.push_back(c.data());
    // Needs at least one channel; the first one's length sets the block size.
    _run(ptrs.data(), ptrs.data(), static_cast<int32>(buffers[0].size()));
}

double Instance::sent(ParamID id) {
    for (int32 q = 0; q < _outputs.getParameterCount(); ++q) {
        auto* queue = _outputs.getParameterData(q);
        int32 offset = 0;
        ParamValue value = 0;
        if (queue && queue->getParameterId() == id &&
            queue->getPoint(queue->getPointCount() - 1, offset, value) == kResultOk)
            return value;
    }
    // Outside the normalised range 0 to 1, so it cannot be mistaken for a value.
    return -1;
}

namespace {
std::vector<char> bytes_of(MemoryStream& stream) {
    return {stream.getData(), stream.getData() + stream.getSize()};
}
} // namespace

// An empty result means either a failed call or a state of no bytes.
std::vector<char> Instance::processor_state() {
    MemoryStream stream;
    if (component->getState(&stream) != kResultOk)
        return {};
    return bytes_of(stream);
}

std::vector<char> Instance::controller_state() {
    MemoryStream stream;
    if (controller->getState(&stream) != kResultOk)
        return {};
    return bytes_of(stream);
}

} // namespace pelmot_host
