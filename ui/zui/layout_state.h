#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace zui {

/// A value that layout functions may read; a pending change only replaces a value of the same kind.
using Layout_value = std::variant<bool, std::int64_t, double, std::string>;

/// Keyed state read by layout functions. Changes are queued and applied by the resolver at the start of a
/// frame, which then builds the layouts again. [UI thread]
struct Layout_state {
    Layout_state() = default;
    Layout_state(std::initializer_list<std::pair<const std::string, Layout_value>> initial)
        : values(initial) {}

    std::unordered_map<std::string, Layout_value> values;
    std::vector<std::pair<std::string, Layout_value>> pending;

    /// Queues a change for the next frame.
    void change(std::string key, Layout_value value) {
        pending.emplace_back(std::move(key), std::move(value));
    }
    /// Applies the queued changes to keys that exist with a value of the same kind and drops the others.
    /// False when nothing was queued.
    bool apply_pending();
};

} // namespace zui
