// Runs the engine for callgrind: a warm-up second, then the measured seconds inside
// pelmot_measured_run, which the script collects alone (--toggle-collect).
//   dsp_probe RATE steady|moving|silence|denormal [SECONDS]

#include "bench/dsp_workload.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

// The C linkage gives the symbol a plain name for callgrind to match, and noinline keeps it a real
// call; inlined into main, it would leave nothing to toggle on. Rename it together with the
// script's option.
extern "C" __attribute__((noinline)) void pelmot_measured_run(hrvn::Plug_dsp& dsp,
                                                              pelmot_bench::Block_runner& runner,
                                                              std::size_t blocks, bool moving) {
    for (std::size_t i = 0; i < blocks; ++i)
        runner.run_block(dsp, moving);
}

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: dsp_probe RATE steady|moving|silence|denormal [SECONDS]\n");
        return 2;
    }
    const float rate = float(std::atof(argv[1]));
    // Just the word "moving" moves the settings; silence and denormal run with steady ones.
    const bool moving = std::strcmp(argv[2], "moving") == 0;
    const double seconds = argc > 3 ? std::atof(argv[3]) : 2.0;
    constexpr std::size_t block = 256;
    auto dsp = std::make_unique<hrvn::Plug_dsp>();
    dsp->prepare(rate);
    pelmot_bench::apply_settings(*dsp);
    using Input = pelmot_bench::Block_runner::Input;
    // Every other word, steady and moving included, plays the music.
    const Input input = std::strcmp(argv[2], "silence") == 0    ? Input::silence
                        : std::strcmp(argv[2], "denormal") == 0 ? Input::denormal
                                                                : Input::music;
    pelmot_bench::Block_runner runner(rate, block, input);
    const std::size_t warm = std::size_t(rate / block);
    for (std::size_t i = 0; i < warm; ++i)
        runner.run_block(*dsp, moving);
    // Cut to whole blocks: 2 s at 48000 is 375 blocks, at 44100 it is 344 and not 344.5.
    const std::size_t blocks = std::size_t(seconds * rate / block);
    pelmot_measured_run(*dsp, runner, blocks, moving);
    // Prints the frames really run, 344 x 256 = 88064 in the second case, not the seconds asked
    // for.
    std::printf("frames %zu\n", blocks * block);
    return 0;
}
