/*
 * Runs posted tasks on one thread per queue. A running counter spreads the tasks over the queues;
 * a worker scans them all for work, its own first, and sleeps on its own when it finds none.
 * Stopping closes the queues before joining, and a worker leaves only once its own queue is closed
 * and empty.
 */
#include "core/worker_pool.h"

#include "core/run_task.h"

#include <system_error>
#include <utility>

namespace moxa {

Worker_pool::Worker_pool(std::size_t queue_count) {
    queues_.reserve(queue_count);
    // Every queue must exist before the first thread starts, because workers scan them all.
    for (std::size_t i = 0; i < queue_count; ++i)
        queues_.push_back(std::make_unique<Task_queue>());
    threads_.reserve(queue_count);
    try {
        for (std::size_t i = 0; i < queue_count; ++i)
            threads_.emplace_back([this, i] { _run(i); });
    } catch (...) {
        stop();
        throw;
    }
}

// NOLINTNEXTLINE(bugprone-exception-escape): on a worker the refused join ends the program
Worker_pool::~Worker_pool() {
    stop();
}

void Worker_pool::stop() {
    // Checked before any queue is closed, so a refused stop leaves the pool running.
    for (const std::thread& thread : threads_)
        if (thread.get_id() == std::this_thread::get_id())
            throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
    for (auto& queue : queues_)
        queue->close();
    for (std::thread& thread : threads_)
        if (thread.joinable())
            thread.join();
}

void Worker_pool::async(Task task) {
    const std::size_t count = queues_.size();
    const std::uint64_t n = submitted_.fetch_add(1);
    // Retrying is possible because a failed try_push leaves the task intact.
    for (std::size_t k = 0; k < count * 4; ++k)
        if (queues_[(n + k) % count]->try_push(task))
            return;
    queues_[n % count]->push(std::move(task));
}

void Worker_pool::_run(std::size_t index) {
    const std::size_t count = queues_.size();
    for (;;) {
        Task task;
        bool found = false;
        for (std::size_t k = 0; k < count && !found; ++k)
            found = queues_[(index + k) % count]->try_pop(task);
        if (!found && !queues_[index]->pop(task))
            return;
        run_task(task);
    }
}

} // namespace moxa
