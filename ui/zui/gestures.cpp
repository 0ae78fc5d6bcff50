/*
 * Five small state machines turn the pointer events of a frame into began, changed, ended and
 * cancelled callbacks. The owner of a recogniser list gives it a rectangle through set_bounds,
 * then passes each frame's input to handle_events; both walk the list in order. The recognisers
 * share the consumed flag of the events: click and drag can set it, and whoever handles the same
 * input later skips those events, except that dwell still notes presses. State that outlasts a
 * frame lives in the recogniser, and new bounds cancel it unless a drag is configured to go on.
 */
#include "ui/zui/gestures.h"

#include "ui/zui/overloaded.h"

#include <chrono>
#include <utility>
#include <variant>

namespace moxa {

namespace {

// Reads the monotonic clock, which changes to the wall clock do not move. Its epoch is
// unspecified, so only the difference between two readings means anything.
std::int64_t steady_now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// The first entry with the id decides. What is tested is the position stored in that entry, not
// the position of the event being handled.
bool point_in_rect(const Frame_input& input, std::uint64_t pointer, const Rect& rect) {
    for (const Pressed_pointer& p : input.pressed)
        if (p.pointer_id == pointer)
            return zui::contains(rect, p.x, p.y);
    return false;
}

void set_bounds(Recognizers& recognizers, const Rect& bounds) {
    for (auto& r : recognizers)
        r->set_bounds(bounds);
}

// List order matters: every recogniser gets the same input, so an event consumed by one is already
// marked when the next one sees it.
void handle_events(Recognizers& recognizers, Frame_input& input) {
    for (auto& r : recognizers)
        r->handle_events(input);
}

// Click

Click_recognizer::Click_recognizer(Gesture_callbacks<Info> callbacks, Config config)
    : _callbacks(std::move(callbacks)), _config(config) {}

// A click arrives as one finished event, so there is no gesture in progress to cancel here.
void Click_recognizer::set_bounds(const Rect& bounds) {
    _bounds = bounds;
}

void Click_recognizer::handle_events(Frame_input& input) {
    for (Pointer_event& event : input.events) {
        if (event.consumed)
            continue;
        const auto* click = std::get_if<Pointer_click>(&event.data);
        // Edges count as inside, so two rectangles that share an edge both match on it: with rows
        // at y 0 to 30 and 30 to 60, a click at y 30 hits both unless the first one consumes it.
        if (!click || !zui::contains(_bounds, click->x, click->y))
            continue;
        // With count 1, a double click reported as click_count 1 and then 2 fires twice. With
        // count 2 only the event with click_count 2 fires, not a 3 that may follow. Any other
        // configured count never matches.
        const bool count_matches = (_config.count == 1 && click->click_count >= 1) ||
                                   (_config.count == 2 && click->click_count == 2);
        if (click->button == static_cast<std::uint32_t>(_config.button) && count_matches)
            _callbacks.began({click->x, click->y});
        if (_config.consume)
            event.consumed = true;
    }
}

// Down

Down_recognizer::Down_recognizer(Gesture_callbacks<Info> callbacks) : _callbacks(std::move(callbacks)) {}

// A press does not survive new bounds. The flag is cleared before the callback, so a callback that
// sets the bounds again finds nothing left to cancel, and the later release reports nothing.
void Down_recognizer::set_bounds(const Rect& bounds) {
    _bounds = bounds;
    if (_pressed) {
        _pressed = false;
        _callbacks.cancelled();
    }
}

void Down_recognizer::handle_events(Frame_input& input) {
    for (Pointer_event& event : input.events) {
        if (event.consumed)
            continue;
        std::visit(zui::Overloaded{
                       [&](const Pointer_down& e) {
                           if (zui::contains(_bounds, e.x, e.y)) {
                               _callbacks.began({e.x, e.y, true});
                               _pressed = true;
                           }
                       },
                       [&](const Pointer_up& e) {
                           // The release is not tested against the bounds: a press that began
                           // inside ends wherever the pointer is let go. Without a press inside
                           // there is nothing to end.
                           if (_pressed) {
                               _pressed = false;
                               _callbacks.ended({e.x, e.y, false});
                           }
                       },
                       [&](const Pointer_cancel&) {
                           if (_pressed) {
                               _pressed = false;
                               _callbacks.cancelled();
                           }
                       },
                       [](const auto&) {},
                   },
                   event.data);
    }
}

// Over

Over_recognizer::Over_recognizer(Gesture_callbacks<Info> callbacks) : _callbacks(std::move(callbacks)) {}

// The hover is dropped even if the pointer is still inside the new rectangle; began comes again
// only with the next move or enter event inside.
void Over_recognizer::set_bounds(const Rect& bounds) {
    _bounds = bounds;
    if (_hovered) {
        _hovered = false;
        _callbacks.cancelled();
    }
}

void Over_recognizer::handle_events(Frame_input& input) {
    // Taken once for the whole frame, so all its events are judged by the same set of pressed
    // pointers.
    const bool busy = !input.pressed.empty();
    for (Pointer_event& event : input.events) {
        if (event.consumed)
            continue;
        const bool tracked = std::holds_alternative<Pointer_move>(event.data) ||
                             std::holds_alternative<Pointer_enter>(event.data) ||
                             std::holds_alternative<Pointer_leave>(event.data) ||
                             std::holds_alternative<Pointer_cancel>(event.data);
        if (!tracked)
            continue;
        // While a button is held, only the element where the press began follows the pointer.
        if (busy && !point_in_rect(input, event.pointer_id, _bounds))
            continue;
        // Only crossings are reported; further moves on the same side stay silent. With x 10 and w
        // 20, a move to x 30 is still inside and a move to x 31 ends the hover.
        const auto moved = [&](double x, double y) {
            const bool inside = zui::contains(_bounds, x, y);
            if (!_hovered && inside) {
                _hovered = true;
                _callbacks.began({x, y, true});
            } else if (_hovered && !inside) {
                _hovered = false;
                _callbacks.ended({x, y, false});
            }
        };
        // Leave and cancel end the hover without a look at the position, since their coordinates
        // may still lie inside the rectangle. Both report ended, not cancelled.
        const auto left = [&](double x, double y) {
            if (_hovered) {
                _hovered = false;
                _callbacks.ended({x, y, false});
            }
        };
        std::visit(zui::Overloaded{
                       [&](const Pointer_move& e) { moved(e.x, e.y); },
                       [&](const Pointer_enter& e) { moved(e.x, e.y); },
                       [&](const Pointer_leave& e) { left(e.x, e.y); },
                       [&](const Pointer_cancel& e) { left(e.x, e.y); },
                       [](const auto&) {},
                   },
                   event.data);
    }
}

// Dwell

Dwell_recognizer::Dwell_recognizer(Gesture_callbacks<Info> callbacks) : _callbacks(std::move(callbacks)) {}

// Besides cancelling a shown dwell, this stops a running wait: the time starts again only with the
// next move inside.
void Dwell_recognizer::set_bounds(const Rect& bounds) {
    _bounds = bounds;
    if (_fired) {
        _fired = false;
        _callbacks.cancelled();
    }
    _pressed = false;
    _hovering = false;
}

void Dwell_recognizer::handle_events(Frame_input& input) {
    // Clears the flag before the callback and does nothing when no dwell is shown, so the branches
    // below can call it freely without a second ended.
    const auto end_dwell = [&](double x, double y) {
        if (_fired) {
            _fired = false;
            _callbacks.ended({x, y, false});
        }
    };
    for (Pointer_event& event : input.events) {
        // Presses are tracked whether or not an upper element used them.
        if (std::holds_alternative<Pointer_down>(event.data))
            _pressed = true;
        else if (std::holds_alternative<Pointer_up>(event.data))
            _pressed = false;
        if (event.consumed)
            continue;
        std::visit(zui::Overloaded{
                       [&](const Pointer_down& e) {
                           if (_fired) {
                               end_dwell(e.x, e.y);
                               _hovering = false;
                           }
                       },
                       [](const Pointer_up&) {},
                       [&](const Pointer_move& e) {
                           // A move with a button held never starts a dwell and never ends a shown one.
                           _hovering = !_pressed && !_fired && zui::contains(_bounds, e.x, e.y);
                           // Runs after _hovering was computed from the old _fired. The move that
                           // ends a shown dwell therefore leaves _hovering false, and only the
                           // move after it can start a new wait.
                           if (!_pressed)
                               end_dwell(e.x, e.y);
                           // Each move inside restarts the wait, so the pointer has to rest for
                           // the whole time. The position is kept because began is reported later,
                           // when there may be no event to take it from.
                           if (_hovering) {
                               _start = input.time;
                               _x = e.x;
                               _y = e.y;
                           }
                       },
                       [&](const Pointer_cancel&) {
                           if (_fired) {
                               _fired = false;
                               _callbacks.cancelled();
                           }
                           _hovering = false;
                           _pressed = false;
                       },
                       [&](const auto&) { // click, enter, leave
                           // These events end a dwell at the resting position, not at their own
                           // coordinates, and also stop a wait that has not fired yet.
                           end_dwell(_x, _y);
                           _hovering = false;
                       },
                   },
                   event.data);
    }
    // Checked after the events and also in a frame without events, as a resting pointer sends
    // none; a dwell fires only if handle_events is called once the time is up. With _start at
    // 5,000,000,000 the first call at or after 7,001,000,000 fires. _hovering stays true after
    // that, which keeps the branch below from ending the dwell at once.
    if (_hovering && !_fired && steady_now_ns() - _start >= dwell_ns) {
        _fired = true;
        _callbacks.began({_x, _y, true});
    } else if (!_hovering && _fired) {
        end_dwell(_x, _y);
    }
}

// Drag

Drag_recognizer::Drag_recognizer(Gesture_callbacks<Info> callbacks, Config config)
    : _callbacks(std::move(callbacks)), _config(config) {}

// Leaves _start_x and _start_y alone: the release handler resets first and then still reports
// them.
void Drag_recognizer::_reset() {
    _down = false;
    _pointer.reset();
    _dragging = false;
}

void Drag_recognizer::set_bounds(const Rect& bounds) {
    _bounds = bounds;
    // A press that has not moved yet counts as in progress too, so cancelled can arrive here
    // without a began before it.
    if (_config.cancel_on_bounds && (_down || _pointer || _dragging)) {
        _reset();
        _callbacks.cancelled();
    }
}

void Drag_recognizer::handle_events(Frame_input& input) {
    for (Pointer_event& event : input.events) {
        // From the press on, the gesture belongs to one pointer and events of others are skipped.
        // While _pointer is empty every pointer is let through, so that any of them can press.
        if (event.consumed || (_pointer && *_pointer != event.pointer_id))
            continue;
        std::visit(zui::Overloaded{
                       [&](const Pointer_down& e) {
                           if (e.button != pointer_button_left || !zui::contains(_bounds, e.x, e.y))
                               return;
                           _start_x = e.x;
                           _start_y = e.y;
                           _down = true;
                           _pointer = event.pointer_id;
                           _dragging = false;
                           // The press is consumed before it is known whether a drag will follow.
                           if (_config.consume)
                               event.consumed = true;
                       },
                       [&](const Pointer_move& e) {
                           // The bounds are not tested again: once pressed inside, the drag
                           // follows the pointer anywhere.
                           if (!_down)
                               return;
                           // Info carries the press position with the current one, so a receiver
                           // can take the total offset without adding up steps. A press at (10,
                           // 10) and moves to (12, 10) and (15, 10) give began with offset 2, then
                           // changed with offset 5.
                           const Info info{_start_x, _start_y, e.x, e.y};
                           if (!_dragging) {
                               _dragging = true;
                               _callbacks.began(info);
                           } else {
                               _callbacks.changed(info);
                           }
                           if (_config.consume)
                               event.consumed = true;
                       },
                       [&](const Pointer_up& e) {
                           // Read before _reset clears it. A press released without a move reports
                           // nothing, and its release is left unconsumed for others.
                           const bool was_dragging = _down && _dragging;
                           _reset();
                           if (was_dragging) {
                               _callbacks.ended({_start_x, _start_y, e.x, e.y});
                               if (_config.consume)
                                   event.consumed = true;
                           }
                       },
                       [&](const Pointer_cancel&) {
                           // Unlike new bounds, a pointer cancel is reported only if the drag had
                           // begun.
                           const bool was_dragging = _dragging;
                           _reset();
                           if (was_dragging)
                               _callbacks.cancelled();
                       },
                       [](const auto&) {},
                   },
                   event.data);
    }
}

// The factories return the concrete type; the pointer converts to the base when it is put into a
// Recognizers list, and the virtual destructor there makes deleting through the base valid.
std::unique_ptr<Click_recognizer> make_click_recognizer(Gesture_callbacks<Click_recognizer::Info> callbacks,
                                                        Click_recognizer::Config config) {
    return std::make_unique<Click_recognizer>(std::move(callbacks), config);
}

std::unique_ptr<Down_recognizer> make_down_recognizer(Gesture_callbacks<Down_recognizer::Info> callbacks) {
    return std::make_unique<Down_recognizer>(std::move(callbacks));
}

std::unique_ptr<Over_recognizer> make_over_recognizer(Gesture_callbacks<Over_recognizer::Info> callbacks) {
    return std::make_unique<Over_recognizer>(std::move(callbacks));
}

std::unique_ptr<Dwell_recognizer> make_dwell_recognizer(Gesture_callbacks<Dwell_recognizer::Info> callbacks) {
    return std::make_unique<Dwell_recognizer>(std::move(callbacks));
}

std::unique_ptr<Drag_recognizer> make_drag_recognizer(Gesture_callbacks<Drag_recognizer::Info> callbacks) {
    return std::make_unique<Drag_recognizer>(std::move(callbacks), Drag_recognizer::Config{});
}

} // namespace moxa
