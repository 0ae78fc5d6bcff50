#pragma once
// The host's transport, as the engine takes it for one piece of a block.

#include "dsp/process_block.h"

#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <cstdint>

namespace moxa {

/// [audio thread] The transport fields of the piece that begins `start` samples into the block; the
/// engine's defaults without a context. The context's validity flags are not consulted. `rate`, the
/// rate the processor was set up for, turns the offset into quarter notes when the context's own rate
/// is not a positive number.
hrvn::Process_block transport_block(const Steinberg::Vst::ProcessContext* context, std::int32_t start,
                                    double rate);

} // namespace moxa
