/*
 * Exercises the three places a Task_manager runs work: the actor, the worker, and a mailbox
 * emptied by whichever thread calls run_ui_tasks, here the test's own. Work on other threads is
 * awaited through wait_until, a Latch or a join before its results are checked. The shutdown tests
 * let the manager's scope end and then look at counters, flags and the use count of a shared
 * token, which must therefore be declared outside that scope. The last test races many producers
 * against the mailbox.
 */
#include "core/task_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace moxa {
namespace {

using namespace std::chrono_literals;

/// Waits for a condition with a deadline; never a bare sleep.
template <class Condition>
bool wait_until(Condition condition, std::chrono::milliseconds deadline = 10s) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        // The condition is tested before the clock, so one that already holds succeeds even with a
        // zero deadline.
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// A gate that opens once and stays open: a wait that starts after open() returns at once, so it
// does not matter which thread gets there first.
class Latch {
public:
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        cv_.notify_all();
    }
    bool wait(std::chrono::milliseconds deadline = 10s) {
        std::unique_lock lock(mutex_);
        // The predicate covers both a spurious wakeup and an open() that came before the wait. The
        // result is false when the deadline passes with the gate still shut.
        return cv_.wait_for(lock, deadline, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
};

TEST(TaskManager, MailboxHoldsSixteenAndRunsThemInOrder) {
    Task_manager tasks;
    std::vector<int> ran;
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(tasks.post_to_ui([&ran, i] { ran.push_back(i); })) << i;
    // The seventeenth task is refused and must not push out an older one; a 99 in the results
    // would show that it ran.
    EXPECT_FALSE(tasks.post_to_ui([&ran] { ran.push_back(99); }));
    tasks.run_ui_tasks();
    ASSERT_EQ(ran.size(), 16u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(ran[i], i);
    // The slots are free again.
    EXPECT_TRUE(tasks.post_to_ui([&ran] { ran.push_back(16); }));
    tasks.run_ui_tasks();
    EXPECT_EQ(ran.back(), 16);
}

TEST(TaskManager, UiTaskThatPostsRunsItsSuccessorInTheSameCall) {
    Task_manager tasks;
    int second = 0;
    // The outer task posts while run_ui_tasks is already running, and the single call below must
    // pick up the inner one too.
    tasks.post_to_ui([&] { tasks.post_to_ui([&] { ++second; }); });
    tasks.run_ui_tasks();
    EXPECT_EQ(second, 1);
}

TEST(TaskManager, ThrowingTasksEndWithoutStoppingTheirThread) {
    Task_manager tasks;
    auto actor = tasks.actor();
    std::atomic<int> done{0};
    // The actor, the worker and the mailbox each get a throwing task followed by a counting one;
    // the count is reached only if the exception ended nothing but its own task.
    actor.post([] { throw std::runtime_error("actor"); });
    actor.post([&] { ++done; });
    actor.run_async([] { throw std::runtime_error("worker"); });
    actor.run_async([&] { ++done; });
    ASSERT_TRUE(wait_until([&] { return done == 2; }));
    int ui = 0;
    tasks.post_to_ui([] { throw std::runtime_error("ui"); });
    tasks.post_to_ui([&] { ++ui; });
    EXPECT_NO_THROW(tasks.run_ui_tasks());
    EXPECT_EQ(ui, 1);
}

TEST(TaskManager, ActorRunsTasksOneAtATimeInPostingOrder) {
    Task_manager tasks;
    std::vector<int> order; // touched only by the actor until the manager is gone
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    {
        Task_manager::Actor actor = tasks.actor();
        for (int i = 0; i < 200; ++i)
            actor.post([&, i] {
                // fetch_add returns the count before the addition, so anything but 0 means another
                // task was inside at the same moment.
                if (running.fetch_add(1) != 0)
                    overlapped = true;
                order.push_back(i);
                running.fetch_sub(1);
            });
    }
    tasks.stop_actor(); // joins, so `order` is complete and visible here
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[i], i);
}

TEST(TaskManager, WorkerRunsOffTheCallingThread) {
    Task_manager tasks;
    std::atomic<bool> elsewhere{false};
    std::atomic<bool> done{false};
    const auto me = std::this_thread::get_id();
    tasks.actor().run_async([&] {
        // Stored before done, so once the wait sees done the answer is already there.
        elsewhere = std::this_thread::get_id() != me;
        done = true;
    });
    ASSERT_TRUE(wait_until([&] { return done.load(); }));
    EXPECT_TRUE(elsewhere);
}

TEST(WorkerPool, SeveralQueuesRunEveryTaskOnceAndFinishTheirQueuesWhenDestroyed) {
    constexpr int count = 2000;
    // The vector is given its full size at once because atomics can be neither copied nor moved;
    // the counters start at 0.
    std::vector<std::atomic<int>> runs(count);
    std::atomic<bool> threw{false};
    {
        Worker_pool pool(4);
        for (int i = 0; i < count; ++i)
            pool.async([&runs, &threw, i] {
                // Counted before the throw, so the 21 throwing tasks (0, 97, up to 1940) also show
                // exactly one run.
                ++runs[i];
                if (i % 97 == 0) {
                    threw = true;
                    throw std::runtime_error("ends only this task");
                }
            });
    }
    // No wait is needed: the pool's destructor, at the end of the block above, returns after the
    // queues are finished.
    EXPECT_TRUE(threw);
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(runs[i].load(), 1) << i;
}

// The first actor task blocks on the latch, and the shutdown hook opens it, so the five counting
// tasks are still queued when the destructor begins. They must run all the same, while the mailbox
// task must be destroyed without running.
TEST(TaskManager, DestructionFinishesActorTasksAndDropsMailboxTasksUnrun) {
    auto token = std::make_shared<int>(0);
    std::atomic<int> actor_ran{0};
    bool ui_ran = false;
    Latch go;
    Task_manager::Shutdown_hook hook; // must outlive the manager's destructor to run in it
    {
        Task_manager tasks;
        // Hold the actor so that the later tasks are still queued when destruction starts.
        tasks.actor().post([&] { go.wait(); });
        for (int i = 0; i < 5; ++i)
            tasks.actor().post([&] { ++actor_ran; });
        // The task holds a copy of the token, so the use count falls back to 1 only when the task
        // itself is destroyed.
        tasks.post_to_ui([&ui_ran, token] { ui_ran = true; });
        hook = tasks.actor().at_shutdown([&] { go.open(); });
        EXPECT_EQ(actor_ran, 0);
    }
    EXPECT_EQ(actor_ran, 5);
    EXPECT_FALSE(ui_ran);
    EXPECT_EQ(token.use_count(), 1) << "the unrun mailbox task was destroyed";
}

TEST(TaskManager, MailboxOutlivesTheWorker) {
    auto token = std::make_shared<int>(0);
    // Stays true once a single post has succeeded; nobody empties the mailbox here, so most of the
    // 200 posts may be refused.
    std::atomic<bool> accepted{false};
    Latch shutting_down;
    Task_manager::Shutdown_hook hook;
    {
        Task_manager tasks;
        tasks.actor().run_async([&tasks, &accepted, &shutting_down, token] {
            shutting_down.wait();
            // The worker is joined after this; the mailbox must still be there.
            for (int i = 0; i < 200; ++i)
                accepted = tasks.post_to_ui([token] {}) || accepted;
        });
        // The worker's task starts posting when this hook runs, which places its posts inside the
        // manager's destructor.
        hook = tasks.actor().at_shutdown([&] { shutting_down.open(); });
    }
    EXPECT_TRUE(accepted);
    EXPECT_EQ(token.use_count(), 1) << "tasks left in the mailbox are destroyed with it";
}

// A default-constructed Actor belongs to no manager. It tests false, and its calls discard the
// task along with the token copy inside it.
TEST(TaskManager, NullActorDropsEverythingUnrun) {
    auto token = std::make_shared<int>(0);
    bool ran = false;
    const Task_manager::Actor none;
    EXPECT_FALSE(none);
    none.run_async([&ran, token] { ran = true; });
    none.run_on_ui([&ran, token] { ran = true; });
    none.post([&ran, token] { ran = true; });
    auto hook = none.at_shutdown([&ran] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_EQ(token.use_count(), 1);
}

TEST(TaskManager, StopActorOnTheActorThreadIsRefused) {
    Task_manager tasks;
    std::atomic<int> code{0};
    std::atomic<bool> done{false};
    // An actor task that stops its own actor would have to join the thread it runs on; the call
    // must throw instead of hanging.
    tasks.actor().post([&] {
        try {
            tasks.stop_actor();
        } catch (const std::system_error& e) {
            code = e.code().value();
        }
        // Set whether or not stop_actor threw, so a missing exception shows up as code 0 and not
        // as a timeout.
        done = true;
    });
    ASSERT_TRUE(wait_until([&] { return done.load(); }));
    EXPECT_EQ(code, static_cast<int>(std::errc::resource_deadlock_would_occur));
}

TEST(TaskManager, SetUiThreadKeepsTheFirstId) {
    Task_manager tasks;
    const auto me = std::this_thread::get_id();
    tasks.set_ui_thread(me);
    std::thread([&] { tasks.set_ui_thread(std::this_thread::get_id()); }).join();
    EXPECT_EQ(tasks.ui_thread(), me);
}

TEST(TaskManager, ShutdownHooksRunFirstAndCanBeDroppedEitherSide) {
    int runs = 0;
    Task_manager::Shutdown_hook outliving;
    {
        Task_manager tasks;
        // Adds 100 so that a dropped hook that still ran would give 101, plainly different from
        // the expected 1.
        auto dropped = tasks.actor().at_shutdown([&] { runs += 100; });
        dropped.reset();
        outliving = tasks.actor().at_shutdown([&] { ++runs; });
    }
    EXPECT_EQ(runs, 1);
    outliving.reset(); // after the manager is gone
}

// A thread takes an entry with its first post and the entry stays taken after the thread ends.
// This thread and the loop's max_producers - 1 threads use them all, so the next new thread is
// refused. The mailbox is emptied after each post, so a full mailbox cannot be the cause of a
// refusal.
TEST(TaskManager, ASixtyFifthPostingThreadIsRefused) {
    Task_manager tasks;
    int ran = 0;
    ASSERT_TRUE(tasks.post_to_ui([&] { ++ran; })); // this thread takes the first entry
    tasks.run_ui_tasks();
    for (std::size_t i = 1; i < Task_manager::max_producers; ++i) {
        bool posted = false;
        std::thread([&] { posted = tasks.post_to_ui([&] { ++ran; }); }).join();
        ASSERT_TRUE(posted) << "thread " << i;
        tasks.run_ui_tasks();
    }
    bool refused = false;
    std::thread([&] { refused = !tasks.post_to_ui([&] { ran += 1000; }); }).join();
    EXPECT_TRUE(refused);
    // Threads that already hold an entry keep posting.
    EXPECT_TRUE(tasks.post_to_ui([&] { ++ran; }));
    tasks.run_ui_tasks();
    EXPECT_EQ(ran, static_cast<int>(Task_manager::max_producers) + 1);
}

TEST(TaskManager, ManyProducersLoseAndRepeatNoAcceptedTask) {
    constexpr int producers = 12;
    constexpr int per_producer = 3000;
    Task_manager tasks;
    // accepted[p][i]: written by producer p before its post returns; read after the join.
    std::vector<std::vector<char>> accepted(producers, std::vector<char>(per_producer, 0));
    // runs[p][i]: touched only on this (the UI) thread.
    std::vector<std::vector<int>> runs(producers, std::vector<int>(per_producer, 0));
    // Starts at -1 so that a producer's task 0 counts as in order.
    std::vector<int> last_run(producers, -1);
    bool out_of_order = false;
    std::atomic<int> finished{0};

    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back([&, p] {
            for (int i = 0; i < per_producer; ++i) {
                // Half the producers retry when the mailbox is full, half give up on the task.
                const bool retry = p % 2 == 0;
                // Kept in a variable so that the retry loop can offer the same task again after a
                // refusal.
                Task task = [&, p, i] {
                    ++runs[p][i];
                    // Less or equal, so a repeated task is caught as well as one that runs too
                    // early.
                    if (i <= last_run[p])
                        out_of_order = true;
                    last_run[p] = i;
                };
                bool ok = tasks.post_to_ui(task);
                while (retry && !ok) {
                    std::this_thread::yield();
                    ok = tasks.post_to_ui(task);
                }
                accepted[p][i] = ok ? 1 : 0;
            }
            ++finished;
        });
    // The mailbox has to be emptied while the producers run, or those that retry would spin on a
    // full one and never finish.
    while (finished < producers)
        tasks.run_ui_tasks();
    for (auto& t : threads)
        t.join();
    // Picks up tasks posted after the last pass of the loop; all producers have been joined, so
    // nothing can follow.
    tasks.run_ui_tasks();

    int total_accepted = 0;
    for (int p = 0; p < producers; ++p)
        for (int i = 0; i < per_producer; ++i) {
            total_accepted += accepted[p][i];
            // One comparison covers both faults: an accepted task must run exactly once, a refused
            // one not at all.
            ASSERT_EQ(runs[p][i], accepted[p][i]) << "producer " << p << " task " << i;
        }
    EXPECT_FALSE(out_of_order) << "one producer's tasks run in the order it posted them";
    // The six retrying producers get all their tasks in, 6 * 3000 = 18000; what the others manage
    // depends on timing.
    EXPECT_GE(total_accepted, producers / 2 * per_producer);
}

} // namespace
} // namespace moxa
