#pragma once
// Ends the test program with a failure when a test has not finished in time: a thread that hangs
// cannot be joined, and the test would otherwise never end.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace moxa {

class Deadline {
public:
    /// `what` names the work in the message.
    explicit Deadline(std::chrono::seconds limit, const char* what = "the test")
        : _watch([this, limit, what] {
              std::unique_lock lock(_mutex);
              if (!_finished.wait_for(lock, limit, [this] { return _done; })) {
                  std::fprintf(stderr, "Deadline: %s did not finish within %lld s\n", what,
                               static_cast<long long>(limit.count()));
                  std::fflush(stderr);
                  std::_Exit(EXIT_FAILURE);
              }
          }) {}
    ~Deadline() {
        {
            std::lock_guard lock(_mutex);
            _done = true;
        }
        _finished.notify_one();
        _watch.join();
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

private:
    std::mutex _mutex;
    std::condition_variable _finished;
    bool _done = false;
    std::thread _watch;
};

} // namespace moxa
