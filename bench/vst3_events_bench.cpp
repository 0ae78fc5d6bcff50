// Time per block of the VST3 processor at 48 kHz with the host's parameter points: a few, one every
// second sample or one at every sample for each of the five parameters. The points cost their ordering
// and a sub-block each; the block's length in real time is 21.3 ms at 1,024 samples.

#include "core/product_params.h"
#include "formats/vst3/vst3_processor.h"

#include "public.sdk/source/vst/hosting/parameterchanges.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr double rate = 48000;

struct Host {
    explicit Host(int32 max_block) {
        processor->initialize(nullptr);
        ProcessSetup setup{kRealtime, kSample32, max_block, rate};
        processor->setupProcessing(setup);
        processor->setActive(true);
        for (auto& c : in)
            c.assign(static_cast<std::size_t>(max_block), 0.25f);
        for (auto& c : out)
            c.assign(static_cast<std::size_t>(max_block), 0.0f);
        for (int c = 0; c < 2; ++c) {
            in_ptrs[c] = in[c].data();
            out_ptrs[c] = out[c].data();
        }
        in_bus.numChannels = out_bus.numChannels = 2;
        in_bus.channelBuffers32 = in_ptrs.data();
        out_bus.channelBuffers32 = out_ptrs.data();
        data.symbolicSampleSize = kSample32;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &in_bus;
        data.outputs = &out_bus;
        data.inputParameterChanges = &changes;
        data.outputParameterChanges = &outputs;
    }
    ~Host() {
        processor->setActive(false);
        processor->terminate();
        processor->release();
    }

    /// The host's queues for a block: a point every `spacing` samples for each product parameter
    /// (`spacing` 0: one point a parameter, at the block's start), the values moving a little at each
    /// point. Made once: the host's queue is slow to fill, and only the processor is measured. Gives the
    /// number of points.
    int fill(int32 samples, int32 spacing) {
        changes.clearQueue();
        int points = 0;
        for (std::uint32_t id = 0; id < moxa::product_param_count; ++id) {
            int32 index = 0;
            IParamValueQueue* queue = changes.addParameterData(id, index);
            const double base = id == 0 ? 1.0 : 0.3; // Enabled stays on
            if (spacing == 0) {
                queue->addPoint(0, base, index);
                ++points;
                continue;
            }
            for (int32 offset = 0; offset < samples; offset += spacing, ++points)
                queue->addPoint(offset, base - (offset % 8) * (id == 0 ? 0 : 0.01), index);
        }
        data.numSamples = samples;
        return points;
    }

    void block() {
        outputs.clearQueue();
        processor->process(data);
    }

    moxa::Vst3_processor* processor = static_cast<moxa::Vst3_processor*>(
        static_cast<IAudioProcessor*>(moxa::Vst3_processor::create_instance(nullptr)));
    ParameterChanges changes{16};
    ParameterChanges outputs{16};
    std::array<std::vector<float>, 2> in, out;
    std::array<float*, 2> in_ptrs{}, out_ptrs{};
    AudioBusBuffers in_bus{}, out_bus{};
    ProcessData data{};
};

void points(benchmark::State& state, int32 samples, int32 spacing) {
    Host host(samples);
    const int points = host.fill(samples, spacing);
    // The event list grows to the block's needs once ("Events vector full!"), as it would in a host.
    host.block();
    for (auto _ : state)
        host.block();
    state.SetItemsProcessed(state.iterations() * std::int64_t(samples));
    state.counters["points"] = points;
}
BENCHMARK_CAPTURE(points, five_points_1024, 1024, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(points, every_2nd_sample_1024, 1024, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(points, every_sample_1024, 1024, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(points, five_points_4096, 4096, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(points, every_sample_4096, 4096, 1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
