#include "core/task_manager.h"

#include "core/run_task.h"

#include <map>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

namespace moxa {

// Shared by the manager and its hooks, so that a hook may be dropped after the manager is gone.
struct Task_manager::Shutdown_hook::List {
    std::mutex mutex;
    bool closed = false;
    std::uint64_t next_key = 1;
    std::map<std::uint64_t, std::function<void()>> stops;
};

Task_manager::Shutdown_hook::Shutdown_hook(Shutdown_hook&& other) noexcept
    : list_(std::move(other.list_)), key_(std::exchange(other.key_, 0)) {}

Task_manager::Shutdown_hook& Task_manager::Shutdown_hook::operator=(Shutdown_hook&& other) noexcept {
    if (this != &other) {
        reset();
        list_ = std::move(other.list_);
        key_ = std::exchange(other.key_, 0);
    }
    return *this;
}

Task_manager::Shutdown_hook::~Shutdown_hook() {
    reset();
}

void Task_manager::Shutdown_hook::reset() {
    if (!list_)
        return;
    std::function<void()> removed;
    {
        std::lock_guard lock(list_->mutex);
        if (auto it = list_->stops.find(key_); it != list_->stops.end()) {
            removed = std::move(it->second);
            list_->stops.erase(it);
        }
    }
    list_.reset();
    key_ = 0;
}

namespace {

/// A process-wide number for the calling thread, never 0 and never reused, so that two threads can
/// never share a producer entry.
std::uint32_t this_thread_number() {
    static std::atomic<std::uint32_t> next{1};
    thread_local const std::uint32_t number = next.fetch_add(1);
    return number;
}

} // namespace

void Task_manager::Actor::run_async(Task task) const {
    if (manager_ != nullptr)
        manager_->workers_.async(std::move(task));
}

void Task_manager::Actor::run_on_ui(Task task) const {
    if (manager_ != nullptr)
        manager_->post_to_ui(std::move(task));
}

void Task_manager::Actor::post(Task task) const {
    if (manager_ != nullptr)
        manager_->actor_queue_.push(std::move(task));
}

Task_manager::Shutdown_hook Task_manager::Actor::at_shutdown(std::function<void()> stop) const {
    Shutdown_hook hook;
    if (manager_ == nullptr || !stop)
        return hook;
    const std::shared_ptr<Shutdown_hook::List>& list = manager_->hooks_;
    std::lock_guard lock(list->mutex);
    if (list->closed)
        return hook;
    hook.key_ = list->next_key++;
    hook.list_ = list;
    list->stops.emplace(hook.key_, std::move(stop));
    return hook;
}

Task_manager::Task_manager() : hooks_(std::make_shared<Shutdown_hook::List>()) {
    // The worker pool is already running; if the actor cannot start, its destructor stops it again.
    actor_thread_ = std::thread([queue = &actor_queue_] { _actor_loop(*queue); });
}

// NOLINTNEXTLINE(bugprone-exception-escape): on the actor or the worker the refused join ends the program
Task_manager::~Task_manager() {
    _run_shutdown_hooks();
    stop_actor();
    // The worker may still post to the mailbox until it has been joined.
    workers_.stop();
    for (Task& task : slots_)
        task = nullptr;
}

void Task_manager::_run_shutdown_hooks() {
    std::map<std::uint64_t, std::function<void()>> stops;
    {
        std::lock_guard lock(hooks_->mutex);
        hooks_->closed = true;
        stops.swap(hooks_->stops);
    }
    for (auto& [key, stop] : stops) {
        try {
            stop();
        } catch (...) {
            // A failing hook must not keep the others from stopping what they own.
        }
    }
}

void Task_manager::_actor_loop(Task_queue& queue) {
    Task task;
    while (queue.pop(task))
        run_task(task);
}

void Task_manager::stop_actor() {
    // Checked here rather than left to the thread library, which may hang or give another code.
    if (actor_thread_.get_id() == std::this_thread::get_id())
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
    actor_queue_.close();
    if (actor_thread_.joinable())
        actor_thread_.join();
    actor_queue_.discard();
}

void Task_manager::set_ui_thread(std::thread::id id) {
    if (ui_thread_set_)
        return;
    ui_thread_ = id;
    ui_thread_set_ = true;
}

Task_manager::Producer* Task_manager::_producer_entry() {
    const std::uint32_t me = this_thread_number();
    std::uint32_t count = producer_count_.load();
    for (std::uint32_t i = 0; i < count && i < max_producers; ++i)
        if (producers_[i].thread.load() == me)
            return &producers_[i];
    // Entries are never released; past the table the thread is refused.
    while (count < max_producers) {
        if (producer_count_.compare_exchange_weak(count, count + 1)) {
            producers_[count].thread.store(me);
            return &producers_[count];
        }
    }
    return nullptr;
}

bool Task_manager::post_to_ui(Task task) {
    Producer* entry = _producer_entry();
    if (entry == nullptr)
        return false;
    std::uint64_t w = write_.load();
    if (w >= read_.load() + mailbox_size)
        return false;
    // Claimed before the position is taken, so that the consumer never runs past a slot being filled.
    entry->claimed.store(w);
    while (!write_.compare_exchange_weak(w, w + 1)) {
        if (w >= read_.load() + mailbox_size) {
            entry->claimed.store(idle);
            return false;
        }
        entry->claimed.store(w);
    }
    entry->claimed.store(w);
    slots_[w % mailbox_size] = std::move(task);
    entry->claimed.store(idle);
    return true;
}

void Task_manager::run_ui_tasks() {
    for (;;) {
        const std::uint64_t r = read_.load();
        std::uint64_t limit = write_.load();
        const std::uint32_t count = std::min<std::uint32_t>(producer_count_.load(), max_producers);
        for (std::uint32_t i = 0; i < count; ++i)
            limit = std::min(limit, producers_[i].claimed.load());
        if (r >= limit)
            return;
        Task task = std::move(slots_[r % mailbox_size]);
        slots_[r % mailbox_size] = nullptr;
        read_.store(r + 1);
        run_task(task);
    }
}

} // namespace moxa
