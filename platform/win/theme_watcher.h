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
    /// Stops and joins.
    ~Theme_watcher();
    Theme_watcher(const Theme_watcher&) = delete;
    Theme_watcher& operator=(const Theme_watcher&) = delete;

    /// [UI thread] Wakes the thread and joins it. Harmless when stopped.
    void stop();

private:
    void _run();

    /// The change event (a HANDLE). It belongs to this object, not to the thread, so that stop never
    /// signals a handle the thread may be closing.
    void* _change_event = nullptr;
    std::atomic<bool> _stop{false};
    std::function<void(bool)> _on_change;
    std::thread _thread;
};

} // namespace moxa
