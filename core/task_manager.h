#pragma once
// Per-instance places to run work away from the host's calls: a worker for blocking platform work, one
// actor thread that runs tasks strictly in order, and a mailbox that any thread fills for the UI thread.

#include "core/task_queue.h"
#include "core/worker_pool.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace moxa {

class Task_manager {
public:
    /// Ends a registration made with `Actor::at_shutdown` when destroyed; may outlive the manager.
    class Shutdown_hook {
    public:
        Shutdown_hook() = default;
        Shutdown_hook(Shutdown_hook&& other) noexcept;
        Shutdown_hook& operator=(Shutdown_hook&& other) noexcept;
        ~Shutdown_hook();
        void reset();
        /// False when nothing is registered: the handle was null, or its manager had begun to shut down.
        explicit operator bool() const { return list_ != nullptr; }

    private:
        friend class Task_manager;
        struct List;
        std::shared_ptr<List> list_;
        std::uint64_t key_ = 0;
    };

    /// A cheap copyable handle; a null one accepts every task and drops it unrun.
    class Actor {
    public:
        Actor() = default;
        explicit Actor(Task_manager* manager) : manager_(manager) {}

        /// [any thread] Runs on the worker.
        void run_async(Task task) const;
        /// [any thread] Runs at the next UI frame; dropped when the mailbox is full.
        void run_on_ui(Task task) const;
        /// [any thread] Runs on the actor thread after every task posted before it.
        void post(Task task) const;
        /// [any thread] `stop` runs on the UI thread when the manager starts to shut down, before any of
        /// its threads is joined, so that a thread which posts here can be stopped in time.
        [[nodiscard]] Shutdown_hook at_shutdown(std::function<void()> stop) const;

        Task_manager* manager() const { return manager_; }
        explicit operator bool() const { return manager_ != nullptr; }

    private:
        Task_manager* manager_ = nullptr;
    };

    static constexpr std::size_t mailbox_size = 16;
    static constexpr std::size_t max_producers = 64;

    /// [UI thread] Starts the worker and the actor; throws std::system_error when a thread cannot start.
    Task_manager();
    /// [UI thread] Runs the shutdown hooks, lets the actor finish its queue, joins the worker, then drops
    /// the mailbox tasks unrun. Must not run on the worker or the actor.
    ~Task_manager();
    Task_manager(const Task_manager&) = delete;
    Task_manager& operator=(const Task_manager&) = delete;

    Actor actor() { return Actor{this}; }

    /// [any thread] Lock-free; false when the mailbox is full or the calling thread finds no free producer
    /// entry (more than 64 threads have posted): the task is dropped.
    bool post_to_ui(Task task);
    /// [UI thread] Runs the mailbox tasks that are ready, in posting order. A task that throws ends
    /// without effect and the next one runs.
    void run_ui_tasks();
    /// [UI thread] Whether a task waits in the mailbox (one still being posted counts).
    bool has_ui_tasks() const { return read_.load() < write_.load(); }
    /// [UI thread] Keeps the first id it is given.
    void set_ui_thread(std::thread::id id);
    std::thread::id ui_thread() const { return ui_thread_; }

    /// [UI thread] Lets the actor finish what is queued and joins it; throws std::system_error on the
    /// actor thread itself.
    void stop_actor();

private:
    struct Producer {
        std::atomic<std::uint32_t> thread{0};
        std::atomic<std::uint64_t> claimed{idle};
    };
    static constexpr std::uint64_t idle = ~std::uint64_t{0};

    Producer* _producer_entry();
    void _run_shutdown_hooks();
    static void _actor_loop(Task_queue& queue);

    std::thread::id ui_thread_{};
    bool ui_thread_set_ = false;

    // The mailbox is declared before the worker so that it outlives it: a worker task may still post.
    std::array<Task, mailbox_size> slots_{};
    std::atomic<std::uint64_t> read_{0};
    std::atomic<std::uint64_t> write_{0};
    std::atomic<std::uint32_t> producer_count_{0};
    std::array<Producer, max_producers> producers_{};

    std::shared_ptr<Shutdown_hook::List> hooks_;
    Worker_pool workers_{1};
    Task_queue actor_queue_;
    std::thread actor_thread_;
};

} // namespace moxa
