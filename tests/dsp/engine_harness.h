#pragma once
// Running the engine on plain vectors.

#include "dsp/plug_dsp.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace pelmot_test {

struct Stereo {
    std::vector<float> left, right;
    explicit Stereo(std::size_t n, float l = 0.0f, float r = 0.0f) : left(n, l), right(n, r) {}
};

/// Runs n samples of `in` from `from` through dsp in pieces of `piece`; meters kept across pieces.
inline void run_engine(hrvn::Plug_dsp& dsp, Stereo& in, Stereo& out, std::size_t piece, float* meters,
                       std::size_t from = 0, std::size_t n = std::size_t(-1), int in_channels = 2,
                       int out_channels = 2) {
    n = std::min(n, in.left.size() - from);
    for (std::size_t pos = from; pos < from + n; pos += piece) {
        const std::size_t len = std::min(piece, from + n - pos);
        float* ins[2] = {in.left.data() + pos, in.right.data() + pos};
        float* outs[2] = {out.left.data() + pos, out.right.data() + pos};
        hrvn::Process_block b;
        b.inputs = {ins, in_channels};
        b.outputs = {outs, out_channels};
        b.sample_count = std::int64_t(len);
        b.meters = {meters, 2};
        dsp.process(b);
    }
}

inline std::unique_ptr<hrvn::Plug_dsp> prepared(float rate) {
    auto dsp = std::make_unique<hrvn::Plug_dsp>();
    dsp->prepare(rate);
    return dsp;
}

} // namespace pelmot_test
