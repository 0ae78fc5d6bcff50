#pragma once
// Reading the reference cases and rendering them through the engine.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelmot_test {

/// A 32-bit float WAV file's samples, one vector per channel.
struct Wav {
    float sample_rate = 0.0f;
    std::vector<std::vector<float>> channels;
    std::size_t frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

/// Throws std::runtime_error when the bytes are no 32-bit float WAV.
Wav parse_wav(std::string_view name);

struct Case_event {
    std::int64_t sample = 0;
    std::uint32_t index = 0; ///< parameter id
    double value = 0.0;      ///< plain
};

struct Reference_case {
    std::string name;
    Wav input;
    Wav expected;
    std::vector<Case_event> events;
};

Reference_case load_case(std::string_view name);

/// A fresh engine prepared at the input's rate runs the input in blocks of block_size, each event
/// applied just before its sample.
Wav render(const Reference_case& c, std::size_t block_size);

struct Residual {
    bool finite = true;
    double relative_db = 0.0; ///< 20 log10(rms(out - ref) / rms(ref))
    double peak = 0.0;        ///< max |out - ref|
};

Residual compare(const Wav& output, const Wav& reference);

} // namespace pelmot_test
