#include "tests/hosts/pointer_drive.h"

#include "platform/win/window_messages.h"

#include <map>

namespace pelmot_host {
namespace {

struct Counts {
    long frames = 0;
    long paints = 0;
};

/// The frame ticks and paints this thread has taken from its queue, for each drive's target; a test may
/// drive two editors at once.
std::map<HWND, Counts>& counts() {
    static std::map<HWND, Counts> counts;
    return counts;
}

LRESULT CALLBACK count_messages(int code, WPARAM wparam, LPARAM lparam) {
    const MSG* msg = reinterpret_cast<const MSG*>(lparam);
    if (code == HC_ACTION && wparam == PM_REMOVE)
        if (const auto counted = counts().find(msg->hwnd); counted != counts().end()) {
            if (msg->message == moxa::frame_tick_message)
                ++counted->second.frames;
            else if (msg->message == WM_PAINT)
                ++counted->second.paints;
        }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

/// Puts the real pointer in a corner of the screen that no test window covers, so that it hovers nothing.
void park_pointer() {
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, 0);
}

} // namespace

Pointer_drive::Pointer_drive() {
    static const HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, count_messages, nullptr, GetCurrentThreadId());
    (void)hook;
    park_pointer();
}

Pointer_drive::~Pointer_drive() {
    counts().erase(_window);
    park_pointer();
}

void Pointer_drive::target(HWND window) {
    counts().erase(_window);
    _window = window;
    counts()[window] = {};
}

void Pointer_drive::post(UINT message, WPARAM wparam, int x, int y) {
    // The system reports the real pointer to the window that holds the capture, at its real place, also
    // between our messages: it stands where each message says, so that both tell of one pointer.
    POINT at{x, y};
    ClientToScreen(_window, &at);
    SetCursorPos(at.x, at.y);
    PostMessageW(_window, message, wparam, MAKELPARAM(x, y));
}

long Pointer_drive::painted() const {
    const auto counted = counts().find(_window);
    return counted == counts().end() ? 0 : counted->second.paints;
}

bool Pointer_drive::frames(int n) {
    const long& ran = counts()[_window].frames;
    const long target = ran + n;
    return moxa::test::pump_until([&] { return ran >= target; });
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
