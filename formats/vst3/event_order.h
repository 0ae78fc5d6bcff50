#pragma once
// Orders a block's events by sample offset without allocating.

#include <cstddef>
#include <span>
#include <utility>

namespace moxa {

/// [audio thread] Ascending by `sample_offset`; events of equal offset keep their order, so a parameter's
/// later point still wins. Insertion sort: the events arrive as one ascending run per parameter, so
/// each one moves only past the later events of the other parameters' runs.
template <class Event>
void stable_sort_by_offset(std::span<Event> events) {
    for (std::size_t i = 1; i < events.size(); ++i) {
        if (!(events[i].sample_offset < events[i - 1].sample_offset))
            continue;
        Event moving = std::move(events[i]);
        std::size_t j = i;
        for (; j > 0 && moving.sample_offset < events[j - 1].sample_offset; --j)
            events[j] = std::move(events[j - 1]);
        events[j] = std::move(moving);
    }
}

} // namespace moxa
