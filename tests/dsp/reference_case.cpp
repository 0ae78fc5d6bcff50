/*
 * Turns a named reference case into audio and events, plays it through a new engine and measures
 * how far the result lies from the stored render. load_case reads the case's text, which names the
 * input WAV, and has parse_wav decode both input and expected output. render then feeds the engine
 * block by block, cutting blocks at events, and compare reduces the two signals to a Residual.
 * Unusable case data ends in a std::runtime_error, and no state is kept between calls.
 */
#include "tests/dsp/reference_case.h"

#include "dsp/plug_dsp.h"
#include "tests/dsp/reference_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace pelmot_test {

namespace {

// Builds the little-endian value byte by byte, so neither alignment nor the host's byte order
// matters: 44 AC 00 00 gives 44100. Each byte is widened before its shift, since a top byte
// shifted by 24 could overflow an int. The caller guarantees four readable bytes.
std::uint32_t read_u32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t read_u16(const unsigned char* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}

// The position in the table is the id sent to the engine, so the order must follow the engine's
// parameter ids: "drive" gives 3.
std::uint32_t param_index(const std::string& key) {
    static const char* const keys[] = {"enabled", "slam", "noise", "drive", "grade"};
    for (std::uint32_t i = 0; i < 5; ++i)
        if (key == keys[i])
            return i;
    throw std::runtime_error("unknown parameter key " + key);
}

} // namespace

Wav parse_wav(std::string_view name) {
    const auto bytes = reference_file(name);
    // The size test comes first and keeps both comparisons inside the bytes. An unknown name also
    // ends here, as its lookup gives an empty span.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        throw std::runtime_error("not a WAV file: " + std::string(name));
    Wav wav;
    // Stays 0 until a "fmt " chunk is read; a "data" chunk before that is skipped, since its
    // frames could not be split.
    int channels = 0;
    std::size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const unsigned char* chunk = bytes.data() + pos;
        const std::uint32_t size = read_u32(chunk + 4);
        const unsigned char* body = chunk + 8;
        // A chunk claiming more bytes than remain ends the scan. Samples already read are kept;
        // with none, the check after the loop throws.
        if (pos + 8 + size > bytes.size())
            break;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            const std::uint16_t format = read_u16(body);
            channels = read_u16(body + 2);
            wav.sample_rate = float(read_u32(body + 4));
            if ((format != 3 && format != 0xfffe) || read_u16(body + 14) != 32)
                throw std::runtime_error("not 32-bit float: " + std::string(name));
        } else if (std::memcmp(chunk, "data", 4) == 0 && channels > 0) {
            // The division drops an incomplete last frame: 20 bytes of stereo give 2 frames.
            const std::size_t frames = size / (4 * std::size_t(channels));
            wav.channels.assign(std::size_t(channels), std::vector<float>(frames));
            // Splits interleaved samples into channels. In stereo, the right sample of frame 3
            // lies at byte 4 * (3 * 2 + 1) = 28. Copying bytes avoids reading a float from an
            // unaligned address.
            for (std::size_t f = 0; f < frames; ++f)
                for (int c = 0; c < channels; ++c)
                    std::memcpy(&wav.channels[std::size_t(c)][f],
                                body + 4 * (f * std::size_t(channels) + std::size_t(c)), 4);
        }
        // Chunks start at even offsets, but the size field leaves out the padding byte: a size of
        // 5 advances by 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);
    }
    if (wav.channels.empty())
        throw std::runtime_error("no samples: " + std::string(name));
    return wav;
}

Reference_case load_case(std::string_view name) {
    const auto text_bytes = reference_file(std::string(name) + ".txt");
    if (text_bytes.empty())
        throw std::runtime_error("no case " + std::string(name));
    std::istringstream text(std::string(reinterpret_cast<const char*>(text_bytes.data()), text_bytes.size()));
    Reference_case c;
    c.name = name;
    std::string line;
    std::string input;
    while (std::getline(text, line)) {
        // Must come before the test for '#', which would discard this line as a comment. 8 is the
        // length of the prefix.
        if (line.rfind("# input:", 0) == 0) {
            std::istringstream(line.substr(8)) >> input;
            continue;
        }
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Case_event e;
        std::string key;
        fields >> e.sample >> key >> e.value;
        e.index = param_index(key);
        c.events.push_back(e);
    }
    c.input = parse_wav(input);
    c.expected = parse_wav(std::string(name) + ".out.wav");
    return c;
}

// Needs a block_size above 0, or pos would never advance, and events in ascending order of sample,
// as only the next one is looked at.
Wav render(const Reference_case& c, std::size_t block_size) {
    auto dsp = std::make_unique<hrvn::Plug_dsp>();
    dsp->prepare(c.input.sample_rate);
    const std::size_t frames = c.input.frames();
    Wav out;
    out.sample_rate = c.input.sample_rate;
    out.channels.assign(c.expected.channels.size(), std::vector<float>(frames));

    std::vector<float*> ins, outs;
    std::vector<std::vector<float>> input = c.input.channels; // the engine may be handed writable buffers
    for (auto& ch : input)
        ins.push_back(ch.data());
    for (auto& ch : out.channels)
        outs.push_back(ch.data());

    float meters[2] = {0.0f, 0.0f};
    std::size_t next_event = 0;
    std::size_t pos = 0;
    while (pos < frames) {
        // Applies everything due at pos, so events on one sample take effect together in file
        // order. The next event then lies beyond pos, which keeps the following block from being
        // empty.
        while (next_event < c.events.size() && std::size_t(c.events[next_event].sample) <= pos) {
            const Case_event& e = c.events[next_event++];
            dsp->on_event(hrvn::Param_event{hrvn::Param_value{e.index, e.value}, 0});
        }
        std::size_t end = std::min(frames, pos + block_size);
        // Cuts the block at the next event. With blocks of 256, pos 512 and an event at 600, this
        // block has 88 samples and the next starts at 600.
        if (next_event < c.events.size())
            end = std::min(end, std::size_t(c.events[next_event].sample));
        std::vector<float*> in_ptrs, out_ptrs;
        for (float* p : ins)
            in_ptrs.push_back(p + pos);
        for (float* p : outs)
            out_ptrs.push_back(p + pos);
        hrvn::Process_block block;
        block.inputs = {in_ptrs.data(), std::int64_t(in_ptrs.size())};
        block.outputs = {out_ptrs.data(), std::int64_t(out_ptrs.size())};
        block.sample_count = std::int64_t(end - pos);
        block.meters = {meters, 2};
        meters[0] = meters[1] = 0.0f;
        dsp->process(block);
        pos = end;
    }
    return out;
}

// Walks the reference's shape, so the output needs at least as many channels and frames.
Residual compare(const Wav& output, const Wav& reference) {
    Residual r;
    double diff2 = 0.0, ref2 = 0.0;
    for (std::size_t c = 0; c < reference.channels.size(); ++c) {
        for (std::size_t i = 0; i < reference.frames(); ++i) {
            const double o = output.channels[c][i];
            const double e = reference.channels[c][i];
            // The flag is needed because std::max keeps the old peak when d is NaN.
            if (!std::isfinite(o))
                r.finite = false;
            const double d = o - e;
            diff2 += d * d;
            ref2 += e * e;
            r.peak = std::max(r.peak, std::fabs(d));
        }
    }
    // Identical signals would give log10(0), or 0 / 0 if both are silent, so they get a finite
    // floor instead. The sums hold squares, hence the factor 10: a ratio of 1e-11 is -110 dB.
    r.relative_db = diff2 == 0.0 ? -400.0 : 10.0 * std::log10(diff2 / ref2);
    return r;
}

} // namespace pelmot_test
