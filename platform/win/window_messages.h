#pragma once
// Private messages of the editor window: from the dialogs, and from its frame clock.

namespace moxa {

/// Sent (without waiting) by the dialogs when they close, so that the window restores its arrow cursor.
inline constexpr unsigned restore_cursor_message = 0x8001; // WM_APP + 1

/// Posted by the frame clock at a refresh, one at a time: the window runs a frame when it takes it.
inline constexpr unsigned frame_tick_message = 0x8002; // WM_APP + 2

} // namespace moxa
