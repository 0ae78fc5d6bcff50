#include "tests/hosts/pointer_drive.h"

namespace pelmot_host {
namespace {

// This thread's: the drive's target and the paints taken for it from the queue.
HWND painted_window = nullptr;
long paints = 0;

LRESULT CALLBACK count_paints(int code, WPARAM wparam, LPARAM lparam) {
    const MSG* msg = reinterpret_cast<const MSG*>(lparam);
    if (code == HC_ACTION && wparam == PM_REMOVE && msg->message == WM_PAINT && msg->hwnd == painted_window)
        ++paints;
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

/// Puts the real pointer in a corner of the screen that no test window covers, so that it hovers nothing.
void park_pointer() {
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, 0);
}

} // namespace

Pointer_drive::Pointer_drive() {
    static const HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, count_paints, nullptr, GetCurrentThreadId());
    (void)hook;
    park_pointer();
}

Pointer_drive::~Pointer_drive() {
    if (painted_window == _window)
        painted_window = nullptr;
    park_pointer();
}

void Pointer_drive::target(HWND window) {
    _window = window;
    painted_window = window;
}

void Pointer_drive::post(UINT message, WPARAM wparam, int x, int y) {
    // The system reports the real pointer to the window that holds the capture, at its real place, also
    // between our messages: it stands where each message says, so that both tell of one pointer.
    POINT at{x, y};
    ClientToScreen(_window, &at);
    SetCursorPos(at.x, at.y);
    PostMessageW(_window, message, wparam, MAKELPARAM(x, y));
}

bool Pointer_drive::frames(int n) {
    const long target = paints + n;
    return moxa::test::pump_until([&] { return paints >= target; });
}

void Pointer_drive::drag(POINT from, POINT to, int steps, bool release) {
    post(WM_MOUSEMOVE, 0, from.x, from.y);
    post(WM_LBUTTONDOWN, MK_LBUTTON, from.x, from.y);
    frames();
    for (int i = 1; i <= steps; ++i) {
        post(WM_MOUSEMOVE, MK_LBUTTON, from.x + (to.x - from.x) * i / steps,
             from.y + (to.y - from.y) * i / steps);
        frames();
    }
    if (release) {
        post(WM_LBUTTONUP, 0, to.x, to.y);
        frames();
    }
}

} // namespace pelmot_host
