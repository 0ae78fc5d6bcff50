#pragma once
// UTF-8 and UTF-16 at the boundary with the wide Windows functions.

#include <string>
#include <string_view>

namespace moxa {

/// Over the exact length, no terminator; invalid input gives an empty string.
std::wstring utf8_to_utf16(std::string_view text);
std::string utf16_to_utf8(std::wstring_view text);

} // namespace moxa
