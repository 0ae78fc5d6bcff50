#pragma once
// Private messages between the dialogs and the editor window.

namespace moxa {

/// Sent (without waiting) by the dialogs when they close, so that the window restores its arrow cursor.
inline constexpr unsigned restore_cursor_message = 0x8001; // WM_APP + 1

} // namespace moxa
