#pragma once
// The meter side of a host in the editor frame's tests: updates queued by the test, taken by the frame.

#include <deque>
#include <functional>

#include "core/ui_action.h"

namespace moxa::test {

/// A receiver's meter callback that hands out the updates waiting in the queue, oldest first.
inline std::function<bool(Set_meter&)> meters_from(std::deque<Set_meter>& waiting) {
    return [&waiting](Set_meter& update) {
        if (waiting.empty())
            return false;
        update = waiting.front();
        waiting.pop_front();
        return true;
    };
}

} // namespace moxa::test
