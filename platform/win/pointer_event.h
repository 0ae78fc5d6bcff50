#pragma once
// Pointer input as the editor sees it: one record per mouse message, gathered per frame.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_set>
#include <variant>
#include <vector>

namespace moxa {

/// Button numbers carried by the button events.
inline constexpr std::uint32_t pointer_button_left = 0;
inline constexpr std::uint32_t pointer_button_right = 1;

/// Coordinates of every alternative are window client pixels.
struct Pointer_down {
    std::uint32_t button = 0;
    std::uint32_t click_count = 0; ///< Not set by the window.
    double x = 0;
    double y = 0;
};
struct Pointer_up {
    std::uint32_t button = 0;
    std::uint32_t click_count = 0; ///< Not set by the window.
    double x = 0;
    double y = 0;
};
struct Pointer_move {
    double x = 0;
    double y = 0;
};
/// A press and release within the system's drag box; click_count is 1, or 2 for the second press of a
/// double click.
struct Pointer_click {
    std::uint32_t button = 0;
    std::uint32_t click_count = 1;
    double x = 0;
    double y = 0;
};
struct Pointer_enter {
    double x = 0;
    double y = 0;
};
/// At the last position the pointer was seen inside the window.
struct Pointer_leave {
    double x = 0;
    double y = 0;
};
/// A press that will never see its release; x, y are where it began.
struct Pointer_cancel {
    double x = 0;
    double y = 0;
};

using Pointer_data = std::variant<Pointer_down, Pointer_up, Pointer_move, Pointer_click, Pointer_enter,
                                  Pointer_leave, Pointer_cancel>;

struct Pointer_event {
    Pointer_data data;
    std::uint64_t pointer_id = 0; ///< 0 is the mouse, the only pointer the window produces.
    bool consumed = false;        ///< Set by a gesture recogniser that used the event.
};

/// A pointer whose button is held: where the press happened.
struct Pressed_pointer {
    double x = 0;
    double y = 0;
    std::uint64_t pointer_id = 0;

    bool operator==(const Pressed_pointer&) const = default;
};

struct Pressed_pointer_hash {
    std::size_t operator()(const Pressed_pointer& p) const noexcept {
        return std::hash<std::uint64_t>{}(p.pointer_id);
    }
};

/// Keeps the newest move of each pointer and every other event, in order of arrival.
std::vector<Pointer_event> coalesce_moves(const std::vector<Pointer_event>& events);

/// The pointer input of one frame.
struct Frame_input {
    std::vector<Pointer_event> events; ///< Oldest first.
    std::unordered_set<Pressed_pointer, Pressed_pointer_hash> pressed;
    std::int64_t time = 0; ///< Steady clock at the snapshot, in nanoseconds.

    /// Appends the event; a down adds its pointer to pressed, an up or cancel removes it.
    void push(Pointer_event event);

    /// The frame's input with moves coalesced. Clears the queued events and keeps pressed, so that a
    /// button held over several frames is in each of them until its release.
    Frame_input snapshot(std::int64_t now_ns);
};

} // namespace moxa
