/*
 * Makes a repeatable test signal and feeds it to the engine block by block, with settings that
 * stay put or change before each block. The runner generates its audio once, in the constructor,
 * so a run just moves a read position through it and wraps. Its block count drives the setting
 * changes, so two runners built alike send the same sequence.
 */
#include "bench/dsp_workload.h"

#include <algorithm>
#include <cmath>

namespace pelmot_bench {

std::vector<std::vector<float>> music(float sample_rate, std::size_t frames) {
    std::vector<std::vector<float>> ch(2, std::vector<float>(frames));
    std::uint32_t seed = 12345;
    const double partials[] = {110.0, 164.8, 220.5, 329.0, 440.7, 1318.0};
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = double(i) / sample_rate;
        const double env = 0.6 + 0.4 * std::sin(2.0 * 3.141592653589793 * 0.7 * t);
        double l = 0.0, r = 0.0;
        // The amplitudes 0.12, 0.06, 0.04 and so on add up to 0.294 and the envelope peaks at 1,
        // so with the noise a sample stays within about 0.304.
        for (std::size_t k = 0; k < std::size(partials); ++k) {
            const double a = 0.12 / double(k + 1);
            l += a * std::sin(2.0 * 3.141592653589793 * partials[k] * t);
            r += a * std::sin(2.0 * 3.141592653589793 * partials[k] * 1.003 * t + 0.5);
        }
        // Unsigned arithmetic wraps modulo 2^32, as the generator needs. The upper 24 bits then
        // give noise from -0.01 up to just under 0.01.
        seed = seed * 1664525u + 1013904223u;
        const double noise = (double(seed >> 8) / 16777216.0 - 0.5) * 0.02;
        ch[0][i] = float(env * l + noise);
        ch[1][i] = float(env * r - noise);
    }
    return ch;
}

void apply_settings(hrvn::Plug_dsp& dsp) {
    dsp.set_param(1, 60.0f);
    dsp.set_param(2, 50.0f);
    dsp.set_param(3, 12.0f);
    dsp.set_param(4, 1.0f);
}

void move_settings(hrvn::Plug_dsp& dsp, std::size_t block_index) {
    // Blocks 0 to 5 give 1, -2, 3, -1, 2, -3, then the pattern repeats, so neighbouring blocks
    // never share a value.
    const float wobble = (block_index % 2 == 0 ? 1.0f : -1.0f) * float(1 + block_index % 3);
    dsp.on_event({hrvn::Param_value{1, 60.0 + wobble}});
    dsp.on_event({hrvn::Param_value{2, 50.0 - wobble}});
    dsp.on_event({hrvn::Param_value{3, 12.0 + 0.5 * wobble}});
}

Block_runner::Block_runner(float sample_rate, std::size_t block_size, Input input)
    : block_(block_size), in_(music(sample_rate, 1 << 16)), out_(2, std::vector<float>(block_size)) {
    if (input != Input::music)
        for (auto& ch : in_)
            std::fill(ch.begin(), ch.end(), input == Input::silence ? 0.0f : 1e-40f);
}

void Block_runner::run_block(hrvn::Plug_dsp& dsp, bool moving) {
    if (moving)
        move_settings(dsp, count_);
    ++count_;
    // A tail shorter than a block is skipped; a block may not be longer than the 65536 frames
    // held.
    if (pos_ + block_ > in_[0].size())
        pos_ = 0;
    float* ins[2] = {in_[0].data() + pos_, in_[1].data() + pos_};
    float* outs[2] = {out_[0].data(), out_[1].data()};
    hrvn::Process_block b;
    b.inputs = {ins, 2};
    b.outputs = {outs, 2};
    b.sample_count = std::int64_t(block_);
    meters_[0] = meters_[1] = 0.0f;
    b.meters = {meters_, 2};
    dsp.process(b);
    pos_ += block_;
}

} // namespace pelmot_bench
