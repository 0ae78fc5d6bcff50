#pragma once
// Small values kept by key: the per-user settings and the editor state stored in project chunks.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <variant>

namespace moxa {

/// The alternatives keep their index order: 0 bool, 1 int32, 2 double, 3 UTF-8 string.
using Pref_value = std::variant<bool, std::int32_t, double, std::string>;

/// The editor state that the adapters store in their chunks and give back on restore.
using Edit_model = std::unordered_map<std::string, Pref_value>;

} // namespace moxa
