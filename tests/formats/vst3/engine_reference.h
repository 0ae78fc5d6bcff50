#pragma once
// The engine and the cross-fade driven by hand, piece by piece: what a format adapter must match.

#include "dsp/bypass_xfade.h"
#include "dsp/plug_dsp.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace moxa::testing {

/// A signal with some level on both channels, different per channel.
inline float test_signal(int channel, std::int64_t i) {
    return 0.5f *
           static_cast<float>(std::sin(0.013 * double(i) * (channel + 1)) + 0.3 * std::sin(0.31 * double(i)));
}

/// The engine and the cross-fade driven by hand, piece by piece.
struct Reference {
    explicit Reference(float rate = 48000, int channels = 2) : channels(channels) {
        dsp.prepare(rate);
        xfade.prepare(rate);
        xfade.set_latency(static_cast<std::uint32_t>(dsp.latency_samples()));
        meters.fill(0);
    }
    void event(std::uint32_t id, double plain) { dsp.on_event({hrvn::Param_value{id, plain}, 0}); }
    void ramp(std::uint32_t id, double plain, std::int32_t length) {
        dsp.on_event({hrvn::Param_ramp{id, plain, length}, 0});
    }
    /// Runs the engine over [start, start + count) of a block that begins at `at` of the test signal.
    void run(std::int64_t at, std::int32_t start, std::int32_t count) {
        std::array<std::vector<float>, 2> input;
        std::array<float*, 2> in_ptrs{}, out_ptrs{};
        for (int c = 0; c < channels; ++c) {
            input[c].resize(static_cast<std::size_t>(count));
            for (std::int32_t i = 0; i < count; ++i)
                input[c][i] = test_signal(c, at + start + i);
            const auto end = static_cast<std::size_t>(start) + static_cast<std::size_t>(count);
            if (out[c].size() < end)
                out[c].resize(end);
            in_ptrs[c] = input[c].data();
            out_ptrs[c] = out[c].data() + start;
        }
        hrvn::Process_block block;
        block.inputs = {in_ptrs.data(), channels};
        block.outputs = {out_ptrs.data(), channels};
        block.sample_count = count;
        block.meters = {meters.data(), 2};
        dsp.process(block);
        // Idle cross-fade: feeds its rings and leaves the output alone.
        xfade.process({in_ptrs.data(), channels}, {out_ptrs.data(), channels}, count);
    }
    void new_block() {
        meters.fill(0);
        for (auto& o : out)
            o.clear();
    }

    hrvn::Plug_dsp dsp;
    hrvn::Bypass_xfade xfade;
    std::array<float, 2> meters{};
    std::array<std::vector<float>, 2> out;
    std::int64_t channels;
};

} // namespace moxa::testing
