/*
 * Queues pointer events, tracks which pointers are held down, and hands each frame a thinned copy
 * of the queue.
 */
#include "platform/win/pointer_event.h"

#include <algorithm>

namespace moxa {

std::vector<Pointer_event> coalesce_moves(const std::vector<Pointer_event>& events) {
    std::vector<Pointer_event> kept;
    kept.reserve(events.size());
    std::vector<std::uint64_t> moved; // pointer ids whose newest move is already kept
    // Walking backwards makes the first move met for a pointer its newest: move A, down, move B of
    // one pointer becomes down, move B.
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        if (std::holds_alternative<Pointer_move>(it->data)) {
            if (std::find(moved.begin(), moved.end(), it->pointer_id) != moved.end())
                continue;
            moved.push_back(it->pointer_id);
        }
        kept.push_back(*it);
    }
    std::reverse(kept.begin(), kept.end());
    return kept;
}

void Frame_input::push(Pointer_event event) {
    if (const auto* down = std::get_if<Pointer_down>(&event.data)) {
        pressed.insert(Pressed_pointer{down->x, down->y, event.pointer_id});
    } else if (std::holds_alternative<Pointer_up>(event.data) ||
               std::holds_alternative<Pointer_cancel>(event.data)) {
        // Searched by id alone, because equality also compares the press position, which a release
        // elsewhere would not match.
        const auto found = std::find_if(pressed.begin(), pressed.end(), [&](const Pressed_pointer& p) {
            return p.pointer_id == event.pointer_id;
        });
        if (found != pressed.end())
            pressed.erase(found);
    }
    events.push_back(event);
}

Frame_input Frame_input::snapshot(std::int64_t now_ns) {
    // The copy is taken before the queue is emptied.
    Frame_input frame{coalesce_moves(events), pressed, now_ns};
    events.clear();
    return frame;
}

} // namespace moxa
