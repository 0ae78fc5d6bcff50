#pragma once
// Parameter values as display text and back. Texts are UTF-8; formatting and parsing use "." as the
// decimal point whatever the locale of the host process, and never touch that locale.

#include "core/param_spec.h"

#include <optional>
#include <string>
#include <string_view>

namespace moxa {

/// `value` is the control value: normalized for toggles and real ranges, plain for the stepped kinds.
/// A choice outside the list gives the empty text.
std::string value_to_text(double value, const Param_kind& kind, bool with_unit = true);
/// The plain value, not clamped to the range; empty when the text does not parse.
std::optional<double> text_to_value(std::string_view text, const Param_kind& kind);

/// Fixed-point notation with exactly `decimals` decimals.
std::string number_to_text(double value, int decimals);
/// The whole text must be one number; one leading '+' is skipped.
std::optional<double> text_to_number(std::string_view text);
/// The number part when the text ends with `suffix`, spaces around it allowed.
std::optional<std::string> strip_unit_suffix(std::string_view text, std::string_view suffix);
/// "True" from 0.5 up, where a toggle's plain value is 1, else "False".
std::string bool_to_text(double value);

} // namespace moxa
