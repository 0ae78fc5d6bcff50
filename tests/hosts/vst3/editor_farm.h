#pragma once
// Many editors open on one UI thread, as in a session of a workstation: each instance's editor in a
// top-level window of its own, the host's own 10 ms timer on the same thread, and an audio thread that
// plays every instance in 10 ms blocks so that the meters move.

#include "tests/hosts/vst3/editor_window.h"
#include "tests/hosts/vst3/vst3_test_host.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace pelmot_host {

class Editor_farm {
public:
    /// Opens `editors` editors side by side on the screen; with `playing`, music plays through every
    /// instance from the start. Throws std::runtime_error when an editor cannot be opened.
    Editor_farm(int editors, bool playing);
    /// Stops the music, then closes the editors.
    ~Editor_farm();
    Editor_farm(const Editor_farm&) = delete;
    Editor_farm& operator=(const Editor_farm&) = delete;

    /// Handles this thread's messages until done() holds; false after the deadline.
    bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds deadline);

    /// How often the host's timer has fired since the farm opened.
    long timer_fires() const;
    /// The paints each editor's window has taken from the queue.
    std::vector<long> paints() const;
    /// The CPU time the audio thread has taken, in seconds.
    double audio_cpu_seconds() const { return _audio_cpu.load(); }

    std::vector<std::unique_ptr<Instance>> instances;
    std::vector<std::unique_ptr<Editor_window>> windows;

private:
    void _play();

    std::atomic<bool> _stop{false};
    std::atomic<double> _audio_cpu{0};
    std::thread _audio;
    UINT_PTR _timer = 0;
};

} // namespace pelmot_host
