#pragma once
// Orders a block's events by sample offset without allocating.

#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>

namespace moxa {

/// [audio thread] Ascending by `sample_offset`; events of equal offset keep their order, so a parameter's
/// later point still wins. The events arrive as one ascending run per parameter queue: each pass merges
/// the runs in pairs into the other of `events` and `scratch`, so r runs cost ceil(log2 r) moves of each
/// event and an ordered list none. `scratch` holds at least as many events as `events`; its contents are
/// left unspecified.
template <class Event>
void stable_sort_by_offset(std::span<Event> events, std::span<Event> scratch) {
    const std::size_t count = events.size();
    Event* from = events.data();
    Event* to = scratch.data();
    // The end of the ascending run that begins at `start` (< count).
    auto run_end = [count](const Event* list, std::size_t start) {
        std::size_t end = start + 1;
        while (end < count && !(list[end].sample_offset < list[end - 1].sample_offset))
            ++end;
        return end;
    };
    for (;;) {
        std::size_t start = 0;
        std::size_t merges = 0;
        while (start < count) {
            const std::size_t middle = run_end(from, start);
            if (middle == count) {
                if (merges == 0)
                    break; // one run: in order
                std::move(from + start, from + count, to + start);
                break;
            }
            const std::size_t end = run_end(from, middle);
            // The left run's event goes first unless the right one's offset is smaller.
            std::size_t left = start, right = middle, out = start;
            while (left < middle && right < end)
                to[out++] = from[right].sample_offset < from[left].sample_offset ? std::move(from[right++])
                                                                                 : std::move(from[left++]);
            std::move(from + left, from + middle, to + out);
            std::move(from + right, from + end, to + out + (middle - left));
            ++merges;
            start = end;
        }
        if (merges == 0)
            break;
        std::swap(from, to);
    }
    if (from != events.data())
        std::move(from, from + count, events.data());
}

} // namespace moxa
