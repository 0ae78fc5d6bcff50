#pragma once
// Driving an editor window of this thread with posted mouse messages, as the end-to-end editor tests of
// both formats do.

#include "tests/platform/win/win_test_support.h"

#include <windows.h>

namespace pelmot_host {

/// Mouse messages posted to one window of this thread, with the real pointer where each says, and that
/// window's frames (the ticks of its frame clock) and paints counted. Held from before the editor's window
/// shows until it is gone: the window and the real pointer are this program's alone, as no other test program
/// moves the pointer or opens a window over this one meanwhile. The real pointer is parked off every test
/// window when the drive starts and when it ends.
class Pointer_drive {
public:
    Pointer_drive();
    ~Pointer_drive();
    Pointer_drive(const Pointer_drive&) = delete;
    Pointer_drive& operator=(const Pointer_drive&) = delete;

    /// The window that takes the messages and whose frames and paints are counted.
    void target(HWND window);
    /// A mouse message at client coordinates of the target.
    void post(UINT message, WPARAM wparam, int x, int y);
    /// Handles this thread's messages until the target has run n more frames; false after 10 s.
    bool frames(int n = 2);
    /// The paints the target has taken from the queue so far.
    long painted() const;
    /// A left-button press at `from`, moves in steps to `to` and, with `release`, the release there; a
    /// frame after the press and after each message that follows.
    void drag(POINT from, POINT to, int steps, bool release = true);

private:
    moxa::test::Desktop_lock _desktop;
    HWND _window = nullptr;
};

} // namespace pelmot_host
