/*
 * Hosts one plug-in view in a real top-level window and feeds it mouse input, while Edit_recorder
 * collects the edit calls that result. The constructor creates the view, sizes it, attaches it to
 * the host window and waits for its first frames, so a constructed object is ready for input.
 * Input goes through _drive to the child window the view made, and pixel() reads the result back
 * from that same window.
 */
#include "tests/hosts/vst3/editor_window.h"
#include "tests/platform/win/win_test_support.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace pelmot_host {
namespace {

const wchar_t* host_class() {
    // The static initialiser runs once per process; registering the same class name a second time
    // would fail.
    static const wchar_t* name = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"pelmot_test_host_window";
        RegisterClassW(&wc);
        return wc.lpszClassName;
    }();
    return name;
}

} // namespace

tresult Edit_recorder::_add(Edit_call call) {
    std::lock_guard lock(_mutex);
    _calls.push_back(call);
    return kResultOk;
}

std::vector<Edit_call> Edit_recorder::take() {
    std::lock_guard lock(_mutex);
    std::vector<Edit_call> taken;
    // Swapping under the lock hands each call out exactly once, and the next take() starts from an
    // empty list.
    taken.swap(_calls);
    return taken;
}

std::size_t Edit_recorder::count() {
    std::lock_guard lock(_mutex);
    return _calls.size();
}

Editor_window::Editor_window(Instance& instance, int width, int height, int left) {
    view = owned(instance.controller->createView(ViewType::kEditor));
    if (!view)
        throw std::runtime_error("no editor view");
    ViewRect size{0, 0, width, height};
    // A width of 0 or less leaves the view's size alone and ignores the height; the window is then
    // built around what getSize() reports.
    if (width > 0)
        view->onSize(&size);
    else
        view->getSize(&size);
    RECT frame{0, 0, size.getWidth(), size.getHeight()};
    // Grows the client rectangle by borders and caption. Left and top become negative, so the
    // outer size has to be taken as differences.
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    host = CreateWindowExW(0, host_class(), L"Pelmot", WS_OVERLAPPEDWINDOW | WS_VISIBLE, left, 0,
                           frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
    if (!host)
        throw std::runtime_error("no host window");
    if (view->attached(host, kPlatformTypeHWND) != kResultOk)
        throw std::runtime_error("the view did not attach");
    editor = GetWindow(host, GW_CHILD);
    // The target must be set before frames() is called, as _drive works on this window.
    _drive.target(editor);
    // Parenting the window painted it once, before any message was handled.
    first_corner = pixel(size.getWidth() - 5, size.getHeight() - 5);
    if (!frames(3))
        throw std::runtime_error("the editor does not paint");
}

Editor_window::~Editor_window() {
    // The key state belongs to the thread and would otherwise outlive this window.
    set_shift(false);
    // A caller may already have released the view. If not, it is detached and released while its
    // parent window still exists.
    if (view) {
        view->removed();
        view = nullptr;
    }
    if (host)
        DestroyWindow(host);
}

bool Editor_window::pump_until(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
    return moxa::test::pump_until(done, deadline);
}

bool Editor_window::frames(int n) {
    return _drive.frames(n);
}

void Editor_window::press(int x, int y, bool right) {
    _drive.post(right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, x, y);
}

void Editor_window::release(int x, int y, bool right) {
    _drive.post(right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, x, y);
}

void Editor_window::move(int x, int y) {
    _drive.post(WM_MOUSEMOVE, 0, x, y);
}

void Editor_window::click(int x, int y, bool right) {
    move(x, y);
    press(x, y, right);
    release(x, y, right);
    frames();
}

void Editor_window::double_click(int x, int y) {
    move(x, y);
    press(x, y);
    release(x, y);
    // Windows sends a double click as down, up, double-click, up: the second press arrives as this
    // message instead of a button-down.
    _drive.post(WM_LBUTTONDBLCLK, MK_LBUTTON, x, y);
    release(x, y);
    frames();
}

void Editor_window::drag(int x0, int y0, int x1, int y1, bool shift) {
    set_shift(shift);
    _drive.drag({x0, y0}, {x1, y1}, 4);
    set_shift(false);
}

void Editor_window::set_shift(bool held) {
    BYTE keys[256];
    GetKeyboardState(keys);
    // The high bit, 0x80, marks a key as down. SetKeyboardState changes only the calling thread's
    // table, so code that reads the physical key does not see it.
    keys[VK_SHIFT] = held ? 0x80 : 0;
    SetKeyboardState(keys);
}

void Editor_window::resize(int width, int height) {
    RECT frame{0, 0, width, height};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    SetWindowPos(host, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Resizing the host window does not resize its child, so the view is told its new client size
    // separately.
    ViewRect size{0, 0, width, height};
    view->onSize(&size);
    frames(3);
}

std::uint32_t Editor_window::pixel(int x, int y) {
    // Every call captures the window afresh, so polling it in pump_until() sees new paints.
    return moxa::test::capture_window(editor).rgb(x, y);
}

std::string settings_json(const std::string& appdata) {
    // If the file cannot be opened, the result is an empty string.
    std::ifstream in(appdata + "\\Quorbel Audio\\Pelmot\\settings.json", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace pelmot_host
