#pragma once
// A processor driven as a host would, beside an engine and cross-fade driven by hand as the reference.

#include "formats/vst3/vst3_processor.h"
#include "tests/formats/vst3/engine_reference.h"

#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/parameterchanges.h"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace moxa::testing {

using namespace Steinberg;
using namespace Steinberg::Vst;

inline AudioBusBuffers make_bus(int32 channels, float** pointers) {
    AudioBusBuffers bus;
    bus.numChannels = channels;
    bus.channelBuffers32 = pointers;
    return bus;
}

struct Processor_harness {
    explicit Processor_harness(double rate = 48000, int max_block = 256, int channels = 2) {
        processor->initialize(nullptr);
        SpeakerArrangement arrangement = channels == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo;
        processor->setBusArrangements(&arrangement, 1, &arrangement, 1);
        ProcessSetup setup{kRealtime, kSample32, max_block, rate};
        processor->setupProcessing(setup);
        processor->setActive(true);
        this->channels = channels;
    }
    ~Processor_harness() {
        processor->setActive(false);
        processor->terminate();
        processor->release();
    }

    void point(ParamID id, int32 offset, ParamValue value) {
        int32 index = 0;
        if (auto* queue = inputs_changes.addParameterData(id, index))
            queue->addPoint(offset, value, index);
    }

    /// One block of `samples` from position `at` of the test signal; the output is kept in `out`.
    tresult run(int32 samples, std::int64_t at = 0) {
        for (int c = 0; c < 2; ++c) {
            in[c].resize(static_cast<std::size_t>(std::max(samples, 0)));
            out[c].assign(in[c].size(), 0.0f);
            for (std::size_t i = 0; i < in[c].size(); ++i)
                in[c][i] = test_signal(c, at + std::int64_t(i));
            in_ptrs[c] = in[c].data();
            out_ptrs[c] = out[c].data();
        }
        out_bus = make_bus(channels, out_ptrs.data());
        return _process(samples, &out_bus);
    }

    /// Like `run`, with the output written over the input.
    tresult run_in_place(int32 samples) {
        for (int c = 0; c < 2; ++c) {
            in[c].resize(static_cast<std::size_t>(samples));
            for (int32 i = 0; i < samples; ++i)
                in[c][std::size_t(i)] = test_signal(c, i);
            in_ptrs[c] = in[c].data();
        }
        return _process(samples, &in_bus);
    }

    /// The value the block sent for an output parameter, or -1.
    double sent(ParamID id) {
        for (int32 q = 0; q < output_changes.getParameterCount(); ++q) {
            auto* queue = output_changes.getParameterData(q);
            int32 offset = 0;
            ParamValue value = 0;
            if (queue->getParameterId() == id &&
                queue->getPoint(queue->getPointCount() - 1, offset, value) == kResultOk)
                return value;
        }
        return -1;
    }

    std::vector<float> state() {
        MemoryStream stream;
        if (processor->getState(&stream) != kResultOk)
            return {};
        std::vector<float> values(static_cast<std::size_t>(stream.getSize() - 16) / 4);
        std::memcpy(values.data(), stream.getData() + 16, values.size() * 4);
        return values;
    }

    tresult restore(const std::vector<float>& values, std::int32_t count) {
        std::vector<char> bytes(16 + values.size() * 4);
        const std::int32_t header[] = {'m' << 24 | 'o' << 16 | 'x' << 8 | 'a', 0, 0, count};
        std::memcpy(bytes.data(), header, 16);
        if (!values.empty())
            std::memcpy(bytes.data() + 16, values.data(), values.size() * 4);
        MemoryStream stream(bytes.data(), static_cast<TSize>(bytes.size()));
        return processor->setState(&stream);
    }

    Vst3_processor* processor =
        static_cast<Vst3_processor*>(static_cast<IAudioProcessor*>(Vst3_processor::create_instance(nullptr)));
    int32 channels = 2;
    ParameterChanges inputs_changes{16};
    ParameterChanges output_changes{16};
    /// Where the blocks send: `output_changes` unless a test gives the host another list, or none.
    IParameterChanges* outputs = &output_changes;
    std::array<std::vector<float>, 2> in, out;
    std::array<float*, 2> in_ptrs{}, out_ptrs{};
    AudioBusBuffers in_bus{}, out_bus{};
    ProcessData data{};

private:
    /// One block from `in` into `output`, with the points queued since the last block; the output queues
    /// hold what this block sent.
    tresult _process(int32 samples, AudioBusBuffers* output) {
        in_bus = make_bus(channels, in_ptrs.data());
        data.numSamples = samples;
        data.symbolicSampleSize = kSample32;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &in_bus;
        data.outputs = output;
        data.inputParameterChanges = &inputs_changes;
        data.outputParameterChanges = outputs;
        output_changes.clearQueue();
        const auto result = processor->process(data);
        inputs_changes.clearQueue();
        return result;
    }
};

} // namespace moxa::testing
