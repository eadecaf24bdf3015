/*
 * Drives the task queue and the worker pool with real threads and checks what each promises. The
 * queue tests post closures, sometimes from several threads, then call run_pending themselves, so
 * tasks run at a known moment. The pool tests spawn closures that report through atomics, and spin
 * until enough have finished before reading the results.
 */
#include "support/threading/ui_task_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "support/threading/task_pool.h"

namespace qelvo {
namespace {

// Stands in for the UI thread: wakes are counted and the queue is drained by
// the test's own thread.
TEST(UiTaskQueue, RunsEachPostersTasksInPostingOrder) {
  std::atomic<int> wakes{0};
  UiTaskQueue queue([&] { ++wakes; });
  constexpr int kThreads = 4, kPerThread = 2000;
  std::vector<std::vector<int>> seen(kThreads);
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        // A failed ASSERT leaves only this lambda, so the size check below also catches a thread
        // that stopped early.
        ASSERT_TRUE(queue.post([&seen, t, i] { seen[t].push_back(i); }));
      }
    });
  }
  // Joining first means one run_pending must deliver all 8000 tasks, and that seen has a single
  // writer.
  for (auto& poster : posters) poster.join();
  queue.run_pending();
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPerThread));
    for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i);
  }
  EXPECT_GE(wakes.load(), 1);
}

TEST(UiTaskQueue, TaskPostedWhileRunningWaitsForTheNextWake) {
  int wakes = 0;
  UiTaskQueue queue([&] { ++wakes; });
  std::vector<int> order;
  ASSERT_TRUE(queue.post([&] {
    order.push_back(1);
    queue.post([&] { order.push_back(3); });
  }));
  ASSERT_TRUE(queue.post([&] { order.push_back(2); }));
  queue.run_pending();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  // Three posts, two wakes: the two made before the drain share one, and the one made during it
  // needs another.
  EXPECT_EQ(wakes, 2);
  queue.run_pending();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(UiTaskQueue, RefusesAndDropsWorkOnceClosed) {
  UiTaskQueue queue([] {});
  bool ran = false;
  ASSERT_TRUE(queue.post([&] { ran = true; }));
  queue.close();
  EXPECT_FALSE(queue.post([&] { ran = true; }));
  // Draining after close shows that the task accepted earlier is dropped too.
  queue.run_pending();
  EXPECT_FALSE(ran);
}

TEST(TaskPool, RunsEveryTaskOffTheCallingThread) {
  std::atomic<int> done{0};
  std::atomic<bool> on_caller{false};
  const auto caller = std::this_thread::get_id();
  {
    TaskPool pool(3);
    for (int i = 0; i < 100; ++i) {
      pool.spawn([&] {
        if (std::this_thread::get_id() == caller) on_caller = true;
        // Counted last, so once done reaches 100 every thread check has been made.
        ++done;
      });
    }
    while (done < 100) std::this_thread::yield();
  }
  EXPECT_FALSE(on_caller);
}

// Workers start as tasks need them: tasks that wait for each other must
// still each get a thread of their own, up to the pool's size.
TEST(TaskPool, TasksThatWaitForEachOtherRunSideBySide) {
  using Clock = std::chrono::steady_clock;
  constexpr int kTasks = 4;
  std::atomic<int> started{0};
  std::atomic<int> met{0};
  std::atomic<int> done{0};
  // The deadline turns a lack of workers into a failure instead of a hang: with three, the first
  // task to give up sees started at 3, so met stays below 4.
  const auto give_up = Clock::now() + std::chrono::seconds(20);
  {
    TaskPool pool(kTasks);
    for (int i = 0; i < kTasks; ++i) {
      pool.spawn([&] {
        ++started;
        while (started < kTasks && Clock::now() < give_up) std::this_thread::yield();
        if (started == kTasks) ++met;
        ++done;
      });
    }
    while (done < kTasks && Clock::now() < give_up) std::this_thread::yield();
  }
  EXPECT_EQ(met, kTasks);
}

}  // namespace
}  // namespace qelvo
