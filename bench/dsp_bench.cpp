// Time per block of 256 for the engine and for each stage on its own.

#include "bench/dsp_workload.h"
#include "dsp/bypass_xfade.h"
#include "dsp/compressor.h"
#include "dsp/dsp_chain.h"
#include "dsp/fp_mode.h"
#include "dsp/vinyl_sim.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Constexpr at namespace scope, so the captureless lambdas handed to stage can use it.
constexpr std::size_t block = 256;

// The rate is prepared before the settings go in, and the untimed blocks come before the timed
// loop, so the timing starts from an engine that already has signal in its state.
void engine(benchmark::State& state, float rate, bool moving) {
    auto dsp = std::make_unique<hrvn::Plug_dsp>();
    dsp->prepare(rate);
    pelmot_bench::apply_settings(*dsp);
    pelmot_bench::Block_runner runner(rate, block);
    // Whole blocks only: 48000 / 256 = 187.5 gives 187 blocks, or 47872 frames, just under a
    // second; 96000 gives 375.
    for (std::size_t i = 0; i < std::size_t(rate / block); ++i)
        runner.run_block(*dsp, moving);
    for (auto _ : state)
        runner.run_block(*dsp, moving);
    // An item is one frame, a stereo pair counting once, so items per second divided by the sample
    // rate is the speed relative to real time.
    state.SetItemsProcessed(state.iterations() * std::int64_t(block));
}
BENCHMARK_CAPTURE(engine, steady_48k, 48000.0f, false);
BENCHMARK_CAPTURE(engine, moving_48k, 48000.0f, true);
BENCHMARK_CAPTURE(engine, steady_96k, 96000.0f, false);
BENCHMARK_CAPTURE(engine, moving_96k, 96000.0f, true);
BENCHMARK_CAPTURE(engine, steady_44k1, 44100.0f, false);

/// Silence costs no more than music.
void engine_silence(benchmark::State& state) {
    auto dsp = std::make_unique<hrvn::Plug_dsp>();
    dsp->prepare(48000.0f);
    pelmot_bench::apply_settings(*dsp);
    // One zero buffer serves both inputs. The outputs have their own buffers, so what process
    // writes there never becomes the next block's input.
    std::vector<float> zeros(block, 0.0f), out_l(block), out_r(block);
    float* ins[2] = {zeros.data(), zeros.data()};
    float* outs[2] = {out_l.data(), out_r.data()};
    float meters[2] = {};
    // Filled in once and passed to every call, so the arrays it points to have to outlive the
    // loop.
    hrvn::Process_block b;
    b.inputs = {ins, 2};
    b.outputs = {outs, 2};
    b.sample_count = std::int64_t(block);
    b.meters = {meters, 2};
    for (auto _ : state)
        dsp->process(b);
    state.SetItemsProcessed(state.iterations() * std::int64_t(block));
}
BENCHMARK(engine_silence);

/// A mono instance as the adapters run it: the engine unless the cross-fade is fully bypassed, then
/// the cross-fade. Bypassed, once its fade is over, it should cost next to nothing.
void engine_mono(benchmark::State& state, bool bypassed) {
    constexpr float rate = 48000.0f;
    auto dsp = std::make_unique<hrvn::Plug_dsp>();
    dsp->prepare(rate);
    pelmot_bench::apply_settings(*dsp);
    hrvn::Bypass_xfade xfade;
    xfade.prepare(rate);
    // Read from the prepared engine, so the cross-fade is given the latency that belongs to this
    // rate and these settings.
    xfade.set_latency(std::uint32_t(dsp->latency_samples()));
    xfade.set_bypass(bypassed);
    // 65536 frames hold exactly 256 blocks. The left channel is copied out before the temporary
    // pair of channels is destroyed.
    const std::vector<float> music = pelmot_bench::music(rate, 1 << 16)[0];
    std::vector<float> out(block);
    float* outs[1] = {out.data()};
    float meters[2] = {};
    std::size_t pos = 0;
    auto run_block = [&] {
        // The last block starts at 65280 and still fits; at 65536 the position goes back to 0.
        if (pos + block > music.size())
            pos = 0;
        float* ins[1] = {const_cast<float*>(music.data()) + pos};
        // Asked before this block's cross-fade runs, so the answer reflects the blocks before it.
        // While it is false the engine has to fill outs first, because the cross-fade then works
        // on the same buffer.
        if (!xfade.fully_bypassed()) {
            hrvn::Process_block b;
            b.inputs = {ins, 1};
            b.outputs = {outs, 1};
            b.sample_count = std::int64_t(block);
            b.meters = {meters, 2};
            dsp->process(b);
        }
        xfade.process({ins, 1}, {outs, 1}, std::int64_t(block));
        pos += block;
    };
    for (std::size_t i = 0; i < std::size_t(rate / block); ++i) // a second: the fade is over
        run_block();
    for (auto _ : state) {
        run_block();
        // Keeps the optimizer from treating the output as unused.
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(block));
}
BENCHMARK_CAPTURE(engine_mono, running_48k, false);
BENCHMARK_CAPTURE(engine_mono, bypassed_48k, true);

/// A stage's input: the music, as pairs.
std::vector<wvx::float64x2> pairs(float rate) {
    // Just one block of music is made, so a stage hears the same 256 frames over and over.
    const auto m = pelmot_bench::music(rate, block);
    std::vector<wvx::float64x2> x(block);
    for (std::size_t i = 0; i < block; ++i)
        x[i] = {m[0][i], m[1][i]};
    return x;
}

// Times run on a single stage outside the engine. The 200 untimed blocks are 51200 frames, about
// 1.07 s at 48 kHz and 0.53 s at 96 kHz. The floating-point guard lives until the function
// returns, so it covers the warm-up as well as the timed loop.
template <class Stage, class Run>
void stage(benchmark::State& state, Stage& s, float rate, Run run) {
    hrvn::Denormals_off fp;
    const auto input = pairs(rate);
    std::vector<wvx::float64x2> x(block);
    for (int i = 0; i < 200; ++i) {
        x = input;
        run(s, x.data());
    }
    for (auto _ : state) {
        // The stages work in place, so without a fresh copy each pass would process its own last
        // output. The copy is part of the measured time; the sizes match, so it allocates nothing.
        x = input;
        run(s, x.data());
        benchmark::DoNotOptimize(x.data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(block));
}

void vinyl(benchmark::State& state) {
    auto v = std::make_unique<hrvn::Vinyl_sim>();
    v->prepare(48000.0f);
    // The cast keeps the float's rounding: double(0.85f) is about 0.85000002, not the double
    // nearest to 0.85.
    hrvn::Vinyl_params p{double(0.85f), 0, 0, 0.25, 0.0074, 0, 0};
    v->set_params(p);
    stage(state, *v, 48000.0f, [](hrvn::Vinyl_sim& s, wvx::float64x2* x) { s.process(x, block); });
}
BENCHMARK(vinyl);

void converter(benchmark::State& state, float rate) {
    auto c = std::make_unique<hrvn::Oversampled_adc>();
    // The rate decides which path is timed; the benchmark's name is just a label and forces
    // nothing.
    c->active = hrvn::Oversampled_adc::oversamples_at(rate);
    // The inner converter runs at the rate it is fed: 2 x 48000 = 96000 when oversampling, the
    // plain rate otherwise.
    c->inner().prepare(c->active ? 2.0f * rate : rate);
    // Prepared for the doubled rate on either path, though just the oversampled one is told to run
    // at it.
    c->prepare_filters(2.0f * rate);
    c->inner().set_params({3.98, 1, 2, 22050, 3, 0, 0.38});
    stage(state, *c, rate, [](hrvn::Oversampled_adc& s, wvx::float64x2* x) {
        if (s.active)
            s.process_oversampled(x, block);
        else
            s.process_direct(x, block);
    });
}
BENCHMARK_CAPTURE(converter, oversampled_48k, 48000.0f);
BENCHMARK_CAPTURE(converter, direct_96k, 96000.0f);

void compressor(benchmark::State& state) {
    auto c = std::make_unique<hrvn::Compressor>();
    c->prepare(48000.0f);
    c->settings = {1.0, 0.36, double(0.1f), 40, 0.75, 1.2, 1};
    // The same 0.1 and 40 go into the settings, the envelope and the detector; change them
    // together.
    c->set_envelope_times(double(0.1f), 40);
    c->detector().set_times(double(0.1f), 40);
    stage(state, *c, 48000.0f, [](hrvn::Compressor& s, wvx::float64x2* x) { s.process(x, block); });
}
BENCHMARK(compressor);

void bypass(benchmark::State& state) {
    hrvn::Bypass_xfade x;
    x.prepare(48000.0f);
    x.set_latency(68);
    std::vector<float> a(block, 0.25f), b(block, 0.5f), c(block), d(block);
    float* ins[2] = {a.data(), b.data()};
    float* outs[2] = {c.data(), d.data()};
    bool on = false;
    for (auto _ : state) {
        // The flag flips before each call: the first block is told to bypass, the second to run,
        // and so on. Each block thus begins with a new target, and the settled state is not what
        // gets timed.
        x.set_bypass(on = !on);
        x.process({ins, 2}, {outs, 2}, std::int64_t(block));
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(block));
}
BENCHMARK(bypass);

} // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
