#pragma once
// The Windows light or dark setting for applications, read and followed.

#include <atomic>
#include <functional>
#include <thread>

namespace moxa {

/// [any thread] True only when the setting can be read and says dark.
bool is_dark_mode();

/// Reports every change under the theme key, on its own thread, with the current setting; a change of
/// another value there reports the unchanged setting.
class Theme_watcher {
public:
    /// Starts the thread. Throws std::system_error when it cannot start.
    explicit Theme_watcher(std::function<void(bool dark)> on_change);
    /// For tests: before_arming runs on the watcher's thread each time just before it arms the change
    /// notification, the moment at which a stop is hardest to keep.
    Theme_watcher(std::function<void(bool dark)> on_change, std::function<void()> before_arming);
    /// Stops and joins.
    ~Theme_watcher();
    Theme_watcher(const Theme_watcher&) = delete;
    Theme_watcher& operator=(const Theme_watcher&) = delete;

    /// [any thread] Asks the thread to end and returns at once; only the first request signals it.
    void request_stop();
    /// [UI thread] Wakes the thread and joins it. Harmless when stopped.
    void stop();

private:
    void _run();
    void _close_events();

    /// The events (HANDLEs) belong to this object, not to the thread, so that stop never signals a
    /// handle the thread may be closing. Arming the notification resets the change event, so the stop
    /// has its own, manual-reset: once set it stays set, whenever the thread arms.
    void* _change_event = nullptr;
    void* _stop_event = nullptr;
    std::atomic<bool> _stop{false};
    std::function<void(bool)> _on_change;
    std::function<void()> _before_arming;
    std::thread _thread;
};

} // namespace moxa
