#pragma once
// A FIFO of tasks shared between threads, guarded by its own mutex.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace moxa {

using Task = std::function<void()>;

class Task_queue {
public:
    /// [any thread] A closed queue still accepts tasks.
    void push(Task task);
    /// [any thread] Appends a copy.
    void post(const Task& task) { push(task); }
    /// [any thread] Only when the mutex is free at once; the task is moved from only on success.
    bool try_push(Task& task);
    /// [any thread] Waits for a task; false once the queue is closed and empty.
    bool pop(Task& task);
    /// [any thread] Only when the mutex is free at once and a task is queued.
    bool try_pop(Task& task);
    /// [any thread] Wakes every waiter; `pop` still returns what is queued.
    void close();
    /// [any thread] Destroys the queued tasks unrun.
    void discard();

private:
    std::deque<Task> tasks_;
    std::mutex mutex_;
    std::condition_variable ready_;
    bool closed_ = false;
};

} // namespace moxa
