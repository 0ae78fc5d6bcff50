#include "tests/hosts/pointer_drive.h"

#include <map>

namespace pelmot_host {
namespace {

/// The paints this thread has taken from its queue, for each drive's target; a test may drive two
/// editors at once.
std::map<HWND, long>& paints() {
    static std::map<HWND, long> counts;
    return counts;
}

LRESULT CALLBACK count_paints(int code, WPARAM wparam, LPARAM lparam) {
    const MSG* msg = reinterpret_cast<const MSG*>(lparam);
    if (code == HC_ACTION && wparam == PM_REMOVE && msg->message == WM_PAINT)
        if (const auto counted = paints().find(msg->hwnd); counted != paints().end())
            ++counted->second;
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
    paints().erase(_window);
    park_pointer();
}

void Pointer_drive::target(HWND window) {
    paints().erase(_window);
    _window = window;
    paints()[window] = 0;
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
    const long& painted = paints()[_window];
    const long target = painted + n;
    return moxa::test::pump_until([&] { return painted >= target; });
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
