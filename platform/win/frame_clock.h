#pragma once
// Paces the editor at the compositor's refresh while the editor is shown.

#include <atomic>
#include <functional>
#include <thread>

namespace moxa {

/// Owns one thread that ticks once per compositor frame, or about every 16 ms when the compositor
/// cannot be waited on. Made and destroyed on the UI thread.
class Frame_clock {
public:
    /// Starts the thread. Throws std::system_error when it cannot start.
    explicit Frame_clock(std::function<void()> tick);
    /// Stops and joins.
    ~Frame_clock();
    Frame_clock(const Frame_clock&) = delete;
    Frame_clock& operator=(const Frame_clock&) = delete;

    /// Returns once the thread has finished its current wait and tick. Harmless when stopped.
    void stop();

private:
    void _run(const std::function<void()>& tick);

    std::atomic<bool> _stop{false};
    std::thread _thread;
};

} // namespace moxa
