#pragma once
// The editor's child window: mouse input queued per frame, painted from a raster buffer.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/win/frame_clock.h"
#include "platform/win/pointer_event.h"
#include "platform/win/theme_watcher.h"
#include "platform/win/view_delegate.h"

namespace moxa {

/// [UI thread] One per opened editor: construct, attach, on_show, ..., on_hide, destroy. A frame runs at
/// each tick of the frame clock and whenever the window is to be painted for another reason; a paint
/// copies only the invalid parts of the window from the picture that the frames keep.
/// Neither copied nor moved; the adapter holds it by pointer.
class Platform_view {
public:
    /// Creates the hidden window under the desktop, starts the theme watcher, sends the current
    /// Dark_mode_changed once and hands the delegate its surface. Throws std::system_error when the
    /// watcher cannot start.
    explicit Platform_view(std::shared_ptr<View_delegate> delegate);
    /// Destroys the window, then stops the frame clock and the watcher.
    ~Platform_view();
    Platform_view(const Platform_view&) = delete;
    Platform_view& operator=(const Platform_view&) = delete;

    /// Re-parents the window into the host's window (an HWND) and shows it.
    void attach(void* parent);
    /// Resizes the window, then the delegate's surface.
    void set_size(std::int32_t width, std::int32_t height);
    /// Starts the frame clock, whose ticks run the frames; does nothing while it runs, or when the window
    /// could not be made.
    void on_show();
    /// Stops and joins the frame clock; does nothing when none runs.
    void on_hide();

    /// The window (an HWND); null when it could not be made.
    void* window() const { return _window; }
    /// Whether a handle (an HWND) is a window that exists: a host may hand over one it destroyed.
    static bool is_window(void* handle);
    bool clock_running() const { return _clock != nullptr; }

    /// [any thread] The process's window class name, registered on first use and unregistered when the
    /// module unloads.
    static const wchar_t* window_class();

    /// What the window procedure keeps between messages.
    struct Message_state {
        View_delegate* delegate = nullptr;
        Frame_input current; ///< The snapshot of the frame being painted.
        double wheel_x = 0;
        double wheel_y = 0;
        Modifier_keys modifiers;
        Frame_input queued; ///< Filled by the window procedure; its time is not used.
        bool entered = false;
        double last_x = 0;
        double last_y = 0;
        double left_press_x = 0;
        double left_press_y = 0;
        bool left_pressed = false;
        double right_press_x = 0;
        double right_press_y = 0;
        bool right_pressed = false;
        bool double_click = false;                ///< The current left press began with a double click.
        std::vector<Pixel_rect> to_copy;          ///< Changed by frames, invalidated, not yet painted.
        std::atomic<bool> tick_pending{false};    ///< [clock thread too] A tick message waits in the queue.
        std::atomic<std::int64_t> quiet_until{0}; ///< [clock thread too] Steady-clock ns: no tick before.
    };

private:
    std::shared_ptr<View_delegate> _delegate;
    void* _window = nullptr;
    Message_state _state;
    std::unique_ptr<Theme_watcher> _watcher;
    std::unique_ptr<Frame_clock> _clock;
};

} // namespace moxa
