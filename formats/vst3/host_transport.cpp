/*
 * Translates the host's context into the engine's block, moving both positions forward to the
 * start of the piece while the other fields are taken as they are.
 */
#include "formats/vst3/host_transport.h"

#include <cmath>

namespace moxa {

using Steinberg::Vst::ProcessContext;

hrvn::Process_block transport_block(const ProcessContext* context, std::int32_t start, double rate) {
    hrvn::Process_block block;
    if (!context)
        return block;
    // This rate is a divisor below, so zero, negative and non-finite values give way to `rate`.
    const double context_rate =
        std::isfinite(context->sampleRate) && context->sampleRate > 0 ? context->sampleRate : rate;
    block.sample_position = context->projectTimeSamples + start;
    // Samples to quarter notes: at 120 BPM and 48000 Hz, a start of 24000 adds 24000 * 120 / (60 *
    // 48000) = 1.
    block.musical_position = context->projectTimeMusic + start * context->tempo / (60.0 * context_rate);
    block.cycle_start = context->cycleStartMusic;
    block.cycle_end = context->cycleEndMusic;
    block.tempo = block.second_tempo = context->tempo;
    block.time_signature_numerator = context->timeSigNumerator;
    block.time_signature_denominator = context->timeSigDenominator;
    block.playing = (context->state & ProcessContext::kPlaying) != 0;
    block.cycle_active = (context->state & ProcessContext::kCycleActive) != 0;
    block.recording = (context->state & ProcessContext::kRecording) != 0;
    return block;
}

} // namespace moxa
