#pragma once
// One piece of host audio with its transport context, as the adapters hand it to the engine.

#include <cstdint>

namespace hrvn {

/// The host's 32-bit float channels.
struct Channel_span {
    float* const* channels = nullptr;
    std::int64_t count = 0;
};

/// Input peak and output peak.
struct Meter_span {
    float* values = nullptr;
    std::int64_t count = 0;
};

struct Latency_report {
    std::uint32_t samples = 0;
    bool valid = false;
};

struct Process_block {
    std::int64_t sample_position = 0; ///< project time of the first sample, in samples
    double musical_position = 0.0;    ///< in quarter notes
    double cycle_start = 0.0;         ///< quarter notes
    double cycle_end = 0.0;           ///< quarter notes
    double tempo = 120.0;             ///< beats per minute
    double second_tempo = 120.0;      ///< beats per minute; the adapters give the same value as tempo
    std::int32_t time_signature_numerator = 4;
    std::int32_t time_signature_denominator = 4;
    bool playing = false;
    bool cycle_active = false;
    bool recording = false;
    Channel_span inputs{};            ///< 1 (mono) or 2 (stereo)
    Channel_span side_chain_inputs{}; ///< not read by the engine
    Channel_span outputs{};           ///< as many as the inputs
    std::int64_t sample_count = 0;
    Meter_span meters{};             ///< two floats, raised by the engine, reset by the adapter
    Latency_report latency_report{}; ///< the adapters set it invalid; the engine leaves it alone
};

} // namespace hrvn
