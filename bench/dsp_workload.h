#pragma once
// The audio and automation the benchmarks run: a music-like stereo signal and the settings of the
// speed targets (Slam 60, Noise 50, Drive 12 dB, Lo-1), steady or moving in every block.

#include "dsp/plug_dsp.h"

#include <cstddef>
#include <vector>

namespace pelmot_bench {

/// Two channels of n frames: a few detuned partials with a slow envelope and a little noise.
std::vector<std::vector<float>> music(float sample_rate, std::size_t frames);

/// The settings of the speed targets.
void apply_settings(hrvn::Plug_dsp& dsp);
/// Slam, Noise and Drive to a new value around the settings, different in every block.
void move_settings(hrvn::Plug_dsp& dsp, std::size_t block_index);

/// Runs frames of audio from `audio` (wrapping around) through dsp in blocks.
class Block_runner {
public:
    enum class Input { music, silence, denormal };
    Block_runner(float sample_rate, std::size_t block_size, Input input = Input::music);
    /// One block; moving applies move_settings first.
    void run_block(hrvn::Plug_dsp& dsp, bool moving);
    std::size_t block_size() const { return block_; }

private:
    std::size_t block_;
    std::vector<std::vector<float>> in_;
    std::vector<std::vector<float>> out_;
    std::size_t pos_ = 0;
    std::size_t count_ = 0;
    float meters_[2] = {0.0f, 0.0f};
};

} // namespace pelmot_bench
