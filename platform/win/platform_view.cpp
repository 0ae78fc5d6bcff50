#include "platform/win/platform_view.h"

#include <chrono>
#include <cmath>
#include <mutex>
#include <random>
#include <string>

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

void paint(HWND window, Platform_view::Message_state& s) {
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    const std::int64_t time =
        std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
    const Paint_scope painting(window, *s.delegate);
    s.modifiers.ctrl = key_held(VK_CONTROL);
    s.modifiers.alt = key_held(VK_MENU);
    s.modifiers.shift = key_held(VK_SHIFT);
    const std::int64_t now_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count();
    s.current = s.queued.snapshot(now_ns);
    s.delegate->paint(time, s.current, s.wheel_x, s.wheel_y, s.modifiers);
    s.wheel_x = 0;
    s.wheel_y = 0;
}

LRESULT handle(HWND window, Platform_view::Message_state& s, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_PAINT:
        paint(window, s);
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
}

void Platform_view::on_show() {
    // Without a window the tick would be InvalidateRect(nullptr, ...), which repaints every window.
    if (_clock || !_window)
        return;
    HWND window = static_cast<HWND>(_window);
    _clock = std::make_unique<Frame_clock>([window] { InvalidateRect(window, nullptr, TRUE); });
}

void Platform_view::on_hide() {
    _clock.reset();
}

} // namespace moxa
