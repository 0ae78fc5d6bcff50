#pragma once

#include "core/task_queue.h"

namespace moxa {

/// Runs and then destroys the task. An exception ends the task without effect, so that the thread's
/// loop goes on with the next one.
inline void run_task(Task& task) noexcept {
    try {
        task();
    } catch (...) {
    }
    task = nullptr;
}

} // namespace moxa
