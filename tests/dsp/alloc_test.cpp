// Processing and events allocate nothing and leave the caller's floating-point mode as it was. This
// program links the allocation watch, which replaces the global allocation functions, so it holds no
// other tests.

#include "dsp/bypass_xfade.h"
#include "dsp/plug_dsp.h"
#include "tests/dsp/engine_harness.h"
#include "tests/support/allocation_watch.h"

#include <gtest/gtest.h>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace {

using namespace pelmot_test;

TEST(RealTime, ProcessAndEventsAllocateNothingAndRestoreTheFloatingPointMode) {
    for (float rate : {44100.0f, 48000.0f, 96000.0f, 192000.0f}) {
        auto dsp = prepared(rate);
        hrvn::Bypass_xfade bypass;
        bypass.prepare(rate);
        bypass.set_latency(std::uint32_t(dsp->latency_samples()));
        Stereo in(4096), out(4096);
        for (std::size_t i = 0; i < in.left.size(); ++i)
            in.left[i] = in.right[i] = float(0.5 * std::sin(0.01 * double(i)));
        float meters[2] = {};
#if defined(__SSE__)
        const unsigned before = _mm_getcsr();
#endif
        const moxa::Allocation_watch watch;
        for (int k = 0; k < 16; ++k) {
            dsp->on_event({hrvn::Param_value{std::uint32_t(k % 5), double(k * 7 % 40)}});
            dsp->on_event({hrvn::Param_ramp{2, 50.0, 128}});
            dsp->on_event({hrvn::Latency_change{3}});
            run_engine(*dsp, in, out, 200 + std::size_t(k), meters, std::size_t(k) * 256, 256);
            bypass.set_bypass(k % 3 == 0);
            float* ins[2] = {in.left.data(), in.right.data()};
            float* outs[2] = {out.left.data(), out.right.data()};
            bypass.process({ins, 2}, {outs, 2}, 256);
        }
        if (moxa::Allocation_watch::available())
            EXPECT_EQ(watch.count(), 0u) << rate;
#if defined(__SSE__)
        EXPECT_EQ(_mm_getcsr(), before);
#endif
    }
}

TEST(RealTime, RunsWithDenormalsFlushedAndGivesTheCallerItsModeBack) {
#if defined(__SSE__)
    auto dsp = prepared(48000.0f);
    const unsigned saved = _mm_getcsr();
    // A caller with its own rounding mode and no flushing: both come back untouched.
    const unsigned mode = (saved & ~0x8040u & ~0x6000u) | 0x2000u;
    _mm_setcsr(mode);
    Stereo in(512, 1e-40f, -1e-40f), out(512); // denormal input
    float meters[2] = {};
    run_engine(*dsp, in, out, 512, meters);
    const unsigned after = _mm_getcsr();
    _mm_setcsr(saved);
    EXPECT_EQ(after, mode);
    EXPECT_EQ(meters[0], 0.0f); // the input's denormals count as zero inside
#else
    GTEST_SKIP() << "no SSE control register";
#endif
}

} // namespace
