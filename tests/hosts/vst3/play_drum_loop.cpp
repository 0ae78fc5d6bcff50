// Plays a short generated drum loop through the built module with audible settings and writes the dry
// and the processed loop as WAV files: a check of the build by ear.
//
//   play_drum_loop BUNDLE DRY.wav PROCESSED.wav

#include "tests/hosts/vst3/vst3_test_host.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>

namespace {

using pelmot_host::Channels;

// Builds a four-second stereo loop in memory, feeds it to the plug-in in blocks of 512 samples and
// saves both versions. The settings go in once, ahead of the first block, and hold for the whole
// loop. Both files are written only after all blocks are processed, so a failed load leaves no
// output. The exit code is 2 for wrong arguments and 1 for a failed load or write.
constexpr double rate = 48000;
constexpr int beats = 8; // two bars of 4/4 at 120 BPM
constexpr double beat_seconds = 0.5;

/// Kick on 1 and 3, snare on 2 and 4, closed hats on every eighth.
Channels drum_loop() {
    // 8 beats of 0.5 s at 48000 Hz make 192000 frames.
    const auto frames = static_cast<std::size_t>(beats * beat_seconds * rate);
    Channels out(2, std::vector<float>(frames, 0.0f));
    // A fixed seed, so each run makes the same loop and two builds can be compared by ear.
    std::uint32_t noise_state = 0x1234567u;
    auto noise = [&noise_state] {
        // Relies on unsigned arithmetic wrapping at 32 bits. The low 8 bits, the least random of
        // such a generator, are dropped, and the other 24 are scaled to -1 up to just below 1.
        noise_state = noise_state * 1664525u + 1013904223u;
        return static_cast<double>(noise_state >> 8) / double(1u << 24) * 2.0 - 1.0;
    };
    double hat_previous = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = i / rate;
        // Time since the beat began; it restarts the phase and the decay of each drum.
        const double in_beat = std::fmod(t, beat_seconds);
        const int beat = static_cast<int>(t / beat_seconds);
        const double in_eighth = std::fmod(t, beat_seconds / 2);
        double left = 0, right = 0;
        if (beat % 2 == 0) { // kick: a sine falling from 120 to 45 Hz
            // The integral of the falling pitch 45 + 75 * exp(-t / 0.03), which starts at 120 Hz.
            // Multiplying that pitch by the time directly would give a different sweep.
            const double phase =
                2 * std::numbers::pi * (45 * in_beat + 75 * 0.03 * (1 - std::exp(-in_beat / 0.03)));
            const double kick = 0.8 * std::sin(phase) * std::exp(-in_beat / 0.18);
            left += kick;
            right += kick;
        } else { // snare: a tone and noise
            const double env = std::exp(-in_beat / 0.09);
            const double snare =
                0.35 * std::sin(2 * std::numbers::pi * 190 * in_beat) * env + 0.3 * noise() * env;
            left += snare;
            right += snare;
        }
        const double white = noise();
        // The difference of neighbouring noise samples takes out the lows and leaves a bright
        // hiss. It needs the previous sample, so hat_previous runs on across beats.
        const double hat = 0.12 * (white - hat_previous) * std::exp(-in_eighth / 0.025);
        hat_previous = white;
        // The hat is quieter on the left, so the two channels differ and a swap or a mono sum can
        // be noticed.
        left += 0.8 * hat;
        right += hat;
        out[0][i] = static_cast<float>(left);
        out[1][i] = static_cast<float>(right);
    }
    return out;
}

// Writes the bytes as they lie in memory, which is the little-endian order RIFF wants on x86.
void put32(std::ofstream& f, std::uint32_t v) {
    f.write(reinterpret_cast<const char*>(&v), 4);
}
void put16(std::ofstream& f, std::uint16_t v) {
    f.write(reinterpret_cast<const char*>(&v), 2);
}

/// 32-bit float, interleaved.
bool write_wav(const char* path, const Channels& audio) {
    std::ofstream f(path, std::ios::binary);
    const auto frames = static_cast<std::uint32_t>(audio[0].size());
    const auto channels = static_cast<std::uint16_t>(audio.size());
    // For this loop 192000 * 2 * 4 = 1536000 bytes. The channels must be equally long, as the
    // first one sets the frame count.
    const std::uint32_t data_bytes = frames * channels * 4;
    f.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36.
    put32(f, 36 + data_bytes);
    f.write("WAVEfmt ", 8);
    put32(f, 16);
    put16(f, 3); // IEEE float
    put16(f, channels);
    put32(f, static_cast<std::uint32_t>(rate));
    // Bytes per second, here 48000 * 2 * 4 = 384000.
    put32(f, static_cast<std::uint32_t>(rate) * channels * 4);
    put16(f, static_cast<std::uint16_t>(channels * 4));
    put16(f, 32);
    f.write("data", 4);
    put32(f, data_bytes);
    for (std::uint32_t i = 0; i < frames; ++i)
        for (const auto& channel : audio)
            f.write(reinterpret_cast<const char*>(&channel[i]), 4);
    // A failed open leaves the stream in its failed state, and the writes after it do nothing, so
    // one check here is enough to report it.
    return static_cast<bool>(f);
}

} // namespace

// NOLINTNEXTLINE(bugprone-exception-escape): a tool that fails ends with the runtime's report
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: play_drum_loop BUNDLE DRY.wav PROCESSED.wav\n");
        return 2;
    }
    // Must come before the instance below, which uses the module.
    pelmot_host::Loaded_module::use_bundle(argv[1]);
    constexpr int block = 512;
    pelmot_host::Instance plug(rate, block);
    if (!plug.ok()) {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1],
                     pelmot_host::Loaded_module::get().error.c_str());
        return 1;
    }
    // Slam 60 %, Noise 35 %, Drive +12 dB, grade Lo-1.
    plug.point(1, 0, 0.6);
    plug.point(2, 0, 0.35);
    // Points take normalized values: Drive spans 36 dB, and Grade has three steps, so 1/3 is its
    // index 1.
    plug.point(3, 0, 12.0 / 36);
    plug.point(4, 0, 1.0 / 3);

    const Channels dry = drum_loop();
    Channels processed(2);
    for (std::size_t at = 0; at < dry[0].size(); at += block) {
        // Cuts the last block short if the loop is not a multiple of 512; 192000 is, at 375
        // blocks.
        const auto end = std::min(dry[0].size(), at + block);
        Channels in{{dry[0].begin() + at, dry[0].begin() + end}, {dry[1].begin() + at, dry[1].begin() + end}};
        const auto out = plug.process(in);
        for (int c = 0; c < 2; ++c)
            processed[c].insert(processed[c].end(), out[c].begin(), out[c].end());
    }
    if (!write_wav(argv[2], dry) || !write_wav(argv[3], processed)) {
        std::fprintf(stderr, "cannot write the WAV files\n");
        return 1;
    }
    // The processed file is not shifted back, so it lags the dry one by the latency printed here.
    std::printf("%zu samples at %.0f Hz, latency %u samples\n", dry[0].size(), rate, plug.latency);
    return 0;
}
