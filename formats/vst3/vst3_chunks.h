#pragma once
// The two state chunks a host keeps per instance: the processor's (parameter values and the host
// bypass) and the controller's (the editor's model). Little-endian, through the SDK's streamer.
// [any non-audio thread]

#include "core/pref_value.h"

#include "pluginterfaces/base/ibstream.h"

#include <optional>
#include <vector>

namespace moxa {

/// What a processor chunk asks to restore, ready to apply: one entry per parameter id, empty where the
/// parameter is to be left alone (not stored, written as "no value", or not a finite number); values the
/// chunk lacks are the parameters' defaults. All normalized and limited to 0..1.
struct Processor_restore {
    std::vector<std::optional<double>> normalized;
    /// The host's bypass as a normalized value; empty when the chunk has none.
    std::optional<double> bypass;
};

/// Empty when the stream fails anywhere before the optional bypass value: nothing is to be applied then.
std::optional<Processor_restore> read_processor_chunk(Steinberg::IBStream* stream);

/// `normalized` holds the value of each parameter by id; parameters kept out of state are written as
/// "no value" whatever it holds. False when any write fails.
bool write_processor_chunk(Steinberg::IBStream* stream, const double* normalized, bool bypass);

/// Empty on any read failure or unknown value type; the first entry of a key wins.
std::optional<Edit_model> read_controller_chunk(Steinberg::IBStream* stream);

bool write_controller_chunk(Steinberg::IBStream* stream, const Edit_model& model);

} // namespace moxa
