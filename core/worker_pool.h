#pragma once
// Threads for blocking work, one queue each.

#include "core/task_queue.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace moxa {

class Worker_pool {
public:
    /// Throws std::system_error when a thread cannot start (the started ones are stopped first).
    explicit Worker_pool(std::size_t queue_count);
    /// Runs what is queued, then joins; must not run on a worker.
    ~Worker_pool();
    Worker_pool(const Worker_pool&) = delete;
    Worker_pool& operator=(const Worker_pool&) = delete;

    /// [any thread] Tries every queue without blocking first, then waits for the mutex of one.
    void async(Task task);
    /// [owner thread] Closes the queues and joins the workers; idempotent. Throws std::system_error on a
    /// worker itself.
    void stop();

private:
    void _run(std::size_t index);

    std::vector<std::unique_ptr<Task_queue>> queues_;
    std::vector<std::thread> threads_;
    std::atomic<std::uint64_t> submitted_{0};
};

} // namespace moxa
