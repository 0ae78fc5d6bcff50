#pragma once
// Text between the host's UTF-16 strings and our UTF-8.

#include "pluginterfaces/vst/vsttypes.h"

#include <optional>
#include <string>
#include <string_view>

namespace moxa {

/// [any thread] Empty for a null text or one that is not valid UTF-16 (an unpaired surrogate).
std::optional<std::string> to_utf8(const Steinberg::Vst::TChar* text);

/// [any thread]
std::u16string to_utf16(std::string_view text);

/// [any thread] False, and the target left as it was, when the text needs 128 or more UTF-16 units.
bool to_string128(std::string_view text, Steinberg::Vst::String128 target);

} // namespace moxa
