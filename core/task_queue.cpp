/*
 * Passes tasks from posting threads to waiting ones in arrival order. Each change to the deque or
 * the closed flag happens under the mutex, so a waiter cannot miss it, and the signal follows
 * after the unlock so that a woken thread need not run into a held mutex.
 */
#include "core/task_queue.h"

#include <utility>

namespace moxa {

void Task_queue::push(Task task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    ready_.notify_one();
}

bool Task_queue::try_push(Task& task) {
    {
        std::unique_lock lock(mutex_, std::try_to_lock);
        if (!lock.owns_lock())
            return false;
        tasks_.push_back(std::move(task));
    }
    ready_.notify_one();
    return true;
}

bool Task_queue::pop(Task& task) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return !tasks_.empty() || closed_; });
    // Emptiness decides here, not closed_, so tasks still queued at the close come out first.
    if (tasks_.empty())
        return false;
    task = std::move(tasks_.front());
    tasks_.pop_front();
    return true;
}

bool Task_queue::try_pop(Task& task) {
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock() || tasks_.empty())
        return false;
    task = std::move(tasks_.front());
    tasks_.pop_front();
    return true;
}

void Task_queue::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    ready_.notify_all();
}

void Task_queue::discard() {
    std::deque<Task> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(tasks_);
    }
    // Destroyed outside the lock: a task's captures may post again.
}

} // namespace moxa
