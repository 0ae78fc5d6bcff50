/*
 * Moves queued changes into existing values in queue order, so the last matching change of a key
 * stands.
 */
#include "ui/zui/layout_state.h"

namespace zui {

bool Layout_state::apply_pending() {
    if (pending.empty())
        return false;
    for (auto& [key, value] : pending) {
        const auto it = values.find(key);
        if (it != values.end() && it->second.index() == value.index())
            it->second = std::move(value);
    }
    pending.clear();
    return true;
}

} // namespace zui
