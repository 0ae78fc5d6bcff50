#include "platform/win/platform_view.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "platform/win/raster_surface.h"
#include "platform/win/win32.h"
#include "platform/win/window_messages.h"

#include <windowsx.h>

namespace moxa {

namespace {

std::wstring random_window_name() {
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, int(sizeof(alphabet)) - 2);
    std::wstring name = L"moxa_";
    for (int i = 0; i < 16; ++i)
        name += wchar_t(alphabet[pick(engine)]);
    return name;
}

/// The class goes with the module: this is the only owner of its registration, so no other static can
/// reach the names after they were destroyed.
struct Window_class {
    Window_class() = default;
    ~Window_class() {
        if (!class_name.empty())
            UnregisterClassW(class_name.c_str(), nullptr);
    }
    Window_class(const Window_class&) = delete;
    Window_class& operator=(const Window_class&) = delete;

    std::mutex mutex;
    std::wstring class_name; // empty while unregistered
    std::wstring title;
};

Window_class& window_class_state() {
    static Window_class state;
    return state;
}

LRESULT CALLBACK window_proc(HWND, UINT, WPARAM, LPARAM);

const std::wstring& window_title() {
    return window_class_state().title;
}

void push(Platform_view::Message_state& s, Pointer_data data) {
    s.queued.push(Pointer_event{data, 0, false});
}

double x_of(LPARAM lparam) {
    return double(GET_X_LPARAM(lparam));
}
double y_of(LPARAM lparam) {
    return double(GET_Y_LPARAM(lparam));
}

bool within_drag_box(double x, double y, double press_x, double press_y) {
    return std::abs(x - press_x) < GetSystemMetrics(SM_CXDRAG) &&
           std::abs(y - press_y) < GetSystemMetrics(SM_CYDRAG);
}

// One wheel notch (120) is 20 layout units; computed in single precision.
double wheel_units(WPARAM wparam) {
    return double(float(GET_WHEEL_DELTA_WPARAM(wparam)) * 20.0f / 120.0f);
}

bool key_held(int key) {
    return (GetKeyState(key) & 0x8000) != 0;
}

// The capture ends only when no button is held, so that a press of the other button still sees its release.
void release_capture_when_idle(const Platform_view::Message_state& s) {
    if (!s.left_pressed && !s.right_pressed)
        ReleaseCapture();
}

/// The share of their UI thread that the editor windows on it may take for their frames, over all of them:
/// however many there are and however fast the display refreshes, half of the thread stays free for the
/// host (its own timers are only served when nothing else waits, after every paint). A frame's time is a
/// debt that the passing time pays back at that share; while more than a burst is owed, the clock's ticks
/// run no frame. [UI thread]
class Frame_budget {
public:
    static constexpr double share = 0.5;
    static constexpr std::int64_t burst_ns = 20'000'000;

    bool allows(std::int64_t now_ns) {
        _repay(now_ns);
        return _debt_ns <= burst_ns;
    }
    /// How long from now until frames are allowed again.
    std::int64_t wait_ns() const {
        return static_cast<std::int64_t>(static_cast<double>(std::max<std::int64_t>(_debt_ns - burst_ns, 0)) /
                                         share);
    }
    void spend(std::int64_t start_ns, std::int64_t end_ns) {
        _repay(end_ns);
        _debt_ns += end_ns - start_ns;
    }

private:
    void _repay(std::int64_t now_ns) {
        _debt_ns = std::max<std::int64_t>(
            0, _debt_ns - static_cast<std::int64_t>(static_cast<double>(now_ns - _last_ns) * share));
        _last_ns = now_ns;
    }
    std::int64_t _debt_ns = 0;
    std::int64_t _last_ns = 0;
};

Frame_budget& thread_budget() {
    thread_local Frame_budget budget;
    return budget;
}

std::int64_t steady_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/// A GDI region, deleted with its owner.
class Region {
public:
    Region() : _region(CreateRectRgn(0, 0, 0, 0)) {}
    ~Region() { DeleteObject(_region); }
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;
    HRGN get() const { return _region; }

    void add(const Pixel_rect& r) {
        HRGN part = CreateRectRgn(r.x, r.y, r.x + r.width, r.y + r.height);
        CombineRgn(_region, _region, part, RGN_OR);
        DeleteObject(part);
    }
    std::vector<Pixel_rect> rects() const {
        std::vector<Pixel_rect> out;
        const DWORD size = GetRegionData(_region, 0, nullptr);
        if (size == 0)
            return out;
        std::vector<std::byte> data(size);
        auto* header = reinterpret_cast<RGNDATA*>(data.data());
        if (GetRegionData(_region, size, header) == 0)
            return out;
        const auto* rects = reinterpret_cast<const RECT*>(header->Buffer);
        for (DWORD i = 0; i < header->rdh.nCount; ++i)
            out.push_back({rects[i].left, rects[i].top, rects[i].right - rects[i].left,
                           rects[i].bottom - rects[i].top});
        return out;
    }

private:
    HRGN _region;
};

/// One frame of the editor, with the input queued since the last one. What it changed is invalidated, for
/// the next paint to copy.
void run_frame(HWND window, Platform_view::Message_state& s) {
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    const std::int64_t time =
        std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
    s.modifiers.ctrl = key_held(VK_CONTROL);
    s.modifiers.alt = key_held(VK_MENU);
    s.modifiers.shift = key_held(VK_SHIFT);
    s.current = s.queued.snapshot(steady_ns());
    s.delegate->run_frame(time, s.current, s.wheel_x, s.wheel_y, s.modifiers);
    s.wheel_x = 0;
    s.wheel_y = 0;
    for (const Pixel_rect& part : s.delegate->take_changed()) {
        const RECT r{part.x, part.y, part.x + part.width, part.y + part.height};
        InvalidateRect(window, &r, FALSE);
        s.to_copy.push_back(part);
    }
}

/// Whether the window's invalid region lies within what its frames changed: then the paint only copies.
bool only_frames_changes(HWND window, const Platform_view::Message_state& s) {
    Region invalid;
    if (GetUpdateRgn(window, invalid.get(), FALSE) == NULLREGION)
        return true;
    Region changed;
    for (const Pixel_rect& part : s.to_copy)
        changed.add(part);
    return CombineRgn(invalid.get(), invalid.get(), changed.get(), RGN_DIFF) == NULLREGION;
}

/// One paint of the window, ended also when the frame throws.
class Paint_scope {
public:
    Paint_scope(HWND window, View_delegate& delegate) : _window(window), _delegate(delegate) {
        BeginPaint(_window, &_ps);
        _delegate.set_paint_dc(_ps.hdc);
    }
    ~Paint_scope() {
        _delegate.set_paint_dc(nullptr); // the context is gone after EndPaint
        EndPaint(_window, &_ps);
    }
    Paint_scope(const Paint_scope&) = delete;
    Paint_scope& operator=(const Paint_scope&) = delete;

private:
    HWND _window;
    View_delegate& _delegate;
    PAINTSTRUCT _ps{};
};

/// A paint that the system or the host asked for (the window shown, uncovered, resized or redrawn) runs a
/// frame first; one that only follows the frames' changes copies them. Either copies just the invalid
/// region of the window.
void paint(HWND window, Platform_view::Message_state& s) {
    const std::int64_t start = steady_ns();
    if (!only_frames_changes(window, s))
        run_frame(window, s);
    Region invalid;
    GetUpdateRgn(window, invalid.get(), FALSE);
    const std::vector<Pixel_rect> parts = invalid.rects();
    s.to_copy.clear();
    {
        const Paint_scope painting(window, *s.delegate);
        s.delegate->present(parts);
    }
    thread_budget().spend(start, steady_ns());
}

// How long a window lets its clock's ticks pass when it gives way to the thread's timers, or waits for its
// last frame to reach the screen.
constexpr std::int64_t give_way_ns = 2'000'000;

/// The clock's tick: a frame, unless the last one has not been painted yet, the thread's editors have had
/// their share of it, or the thread has a timer waiting. Paints and timers are only served at a moment
/// when no posted message waits, and ticks that keep coming (many editors, a fast display, a busy host)
/// would leave the queue no such moment; so the window gives way, and its clock waits with the next
/// tick, as even a tick that runs no frame takes its time.
void tick(HWND window, Platform_view::Message_state& s) {
    s.tick_pending.store(false);
    const std::int64_t start = steady_ns();
    if (!s.to_copy.empty() || (HIWORD(GetQueueStatus(QS_TIMER)) & QS_TIMER) != 0) {
        s.quiet_until.store(start + give_way_ns);
        return;
    }
    if (!thread_budget().allows(start)) {
        s.quiet_until.store(start + thread_budget().wait_ns());
        return;
    }
    run_frame(window, s);
    thread_budget().spend(start, steady_ns());
}

LRESULT handle(HWND window, Platform_view::Message_state& s, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_PAINT:
        paint(window, s);
        return 0;
    case frame_tick_message:
        tick(window, s);
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(lparam) != HTCLIENT)
            return DefWindowProcW(window, message, wparam, lparam);
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        return TRUE;
    case WM_MOUSEMOVE: {
        const double x = x_of(lparam), y = y_of(lparam);
        if (!s.entered) {
            push(s, Pointer_enter{x, y});
            s.entered = true;
            TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, window, 0};
            TrackMouseEvent(&track);
        }
        push(s, Pointer_move{x, y});
        s.last_x = x;
        s.last_y = y;
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        const double x = x_of(lparam), y = y_of(lparam);
        SetCapture(window); // also for the second press of a double click, so its release is never lost
        push(s, Pointer_down{pointer_button_left, 0, x, y});
        s.left_press_x = x;
        s.left_press_y = y;
        s.left_pressed = true;
        s.double_click = message == WM_LBUTTONDBLCLK;
        return 0;
    }
    case WM_LBUTTONUP: {
        const double x = x_of(lparam), y = y_of(lparam);
        push(s, Pointer_up{pointer_button_left, 0, x, y});
        if (s.left_pressed && within_drag_box(x, y, s.left_press_x, s.left_press_y))
            push(s, Pointer_click{pointer_button_left, s.double_click ? 2u : 1u, x, y});
        s.left_pressed = false;
        s.double_click = false;
        release_capture_when_idle(s);
        return 0;
    }
    case WM_RBUTTONDOWN: {
        const double x = x_of(lparam), y = y_of(lparam);
        SetCapture(window);
        push(s, Pointer_down{pointer_button_right, 0, x, y});
        s.right_press_x = x;
        s.right_press_y = y;
        s.right_pressed = true;
        return 0;
    }
    case WM_RBUTTONUP: {
        const double x = x_of(lparam), y = y_of(lparam);
        push(s, Pointer_up{pointer_button_right, 0, x, y});
        if (s.right_pressed && within_drag_box(x, y, s.right_press_x, s.right_press_y))
            push(s, Pointer_click{pointer_button_right, 1, x, y});
        s.right_pressed = false;
        release_capture_when_idle(s);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Another window took the capture in mid-press: the release will not come here.
        if (reinterpret_cast<HWND>(lparam) != window) {
            if (s.left_pressed)
                push(s, Pointer_cancel{s.left_press_x, s.left_press_y});
            if (s.right_pressed)
                push(s, Pointer_cancel{s.right_press_x, s.right_press_y});
            s.left_pressed = false;
            s.right_pressed = false;
            s.double_click = false;
        }
        return 0;
    case WM_MOUSEWHEEL:
        s.wheel_y = wheel_units(wparam);
        return 0;
    case WM_MOUSEHWHEEL:
        s.wheel_x = wheel_units(wparam);
        return 0;
    case WM_MOUSELEAVE:
        s.modifiers.ctrl = false;
        s.modifiers.alt = false;
        s.modifiers.shift = false;
        push(s, Pointer_leave{s.last_x, s.last_y});
        s.entered = false;
        return 0;
    case restore_cursor_message:
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* state = reinterpret_cast<Platform_view::Message_state*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!state)
        return DefWindowProcW(window, message, wparam, lparam);
    try {
        return handle(window, *state, message, wparam, lparam);
    } catch (...) {
        // Nothing unwinds into the host's message loop; the message counts as handled, and the window
        // goes on with the next one.
        return 0;
    }
}

} // namespace

const wchar_t* Platform_view::window_class() {
    Window_class& c = window_class_state();
    std::lock_guard lock(c.mutex);
    if (c.class_name.empty()) {
        c.class_name = random_window_name();
        c.title = random_window_name();
        WNDCLASSW wc{};
        wc.style = CS_DBLCLKS | CS_OWNDC;
        wc.lpfnWndProc = window_proc;
        wc.lpszClassName = c.class_name.c_str();
        RegisterClassW(&wc); // a failure shows as a window that was not made
    }
    return c.class_name.c_str();
}

Platform_view::Platform_view(std::shared_ptr<View_delegate> delegate) : _delegate(std::move(delegate)) {
    const wchar_t* class_name = window_class();
    const View_size size = _delegate->size();
    HWND window = CreateWindowExW(0, class_name, window_title().c_str(), WS_CHILD | WS_CLIPSIBLINGS,
                                  CW_USEDEFAULT, CW_USEDEFAULT, size.width, size.height, GetDesktopWindow(),
                                  nullptr, nullptr, nullptr);
    _window = window;
    const bool dark = is_dark_mode();
    View_delegate* d = _delegate.get();
    try {
        _watcher =
            std::make_unique<Theme_watcher>([d](bool is_dark) { d->send_event(Dark_mode_changed{is_dark}); });
    } catch (...) {
        if (window)
            DestroyWindow(window);
        throw;
    }
    _delegate->send_event(Dark_mode_changed{dark});
    _state.delegate = d;
    if (window)
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&_state));
    auto surface = std::make_unique<Raster_surface>();
    surface->bind(window);
    _delegate->set_surface(std::move(surface));
}

Platform_view::~Platform_view() {
    HWND window = static_cast<HWND>(_window);
    if (window) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
    _clock.reset();
    _watcher.reset();
}

bool Platform_view::is_window(void* handle) {
    return handle != nullptr && IsWindow(static_cast<HWND>(handle));
}

void Platform_view::attach(void* parent) {
    HWND window = static_cast<HWND>(_window);
    SetParent(window, static_cast<HWND>(parent));
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
}

void Platform_view::set_size(std::int32_t width, std::int32_t height) {
    SetWindowPos(static_cast<HWND>(_window), nullptr, 0, 0, width, height,
                 SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);
    _delegate->resize(View_size{width, height});
    _state.to_copy.clear(); // the new picture is copied in whole
    if (_window)
        InvalidateRect(static_cast<HWND>(_window), nullptr, FALSE);
}

void Platform_view::on_show() {
    // Without a window the tick would be InvalidateRect(nullptr, ...), which repaints every window.
    if (_clock || !_window)
        return;
    HWND window = static_cast<HWND>(_window);
    Message_state* s = &_state;
    _clock = std::make_unique<Frame_clock>([window, s] {
        // One tick waits at a time: a UI thread that is behind takes the next one, not a pile of them.
        if (steady_ns() < s->quiet_until.load() || s->tick_pending.exchange(true))
            return;
        if (!PostMessageW(window, frame_tick_message, 0, 0))
            s->tick_pending.store(false);
    });
}

void Platform_view::on_hide() {
    _clock.reset();
}

} // namespace moxa
