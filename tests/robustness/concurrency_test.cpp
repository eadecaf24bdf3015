// Many threads at once on the shared parts: reply handles, the UI queue, the
// task pool and the per-window listener records. Meant for ThreadSanitizer
// as much as for the answers they check.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "bridge/names.h"
#include "robustness_fixture.h"
#include "support/threading/task_pool.h"
#include "support/threading/ui_task_queue.h"

namespace qelvo::robustness {
namespace {

// Runs racing calls against the bridge and the two queue classes, then checks counts and orders
// that must hold under every interleaving. Worker threads are released together and joined before
// their results are read, so the final assertions look at settled state. The bridge tests hold UI
// work in a queue and drain it with run_posted(), while the queue and pool tests drive UiTaskQueue
// and TaskPool directly.
constexpr int kThreads = 8;

// Calls `body` on `count` threads, which spin on `go` until all of them exist, so the calls
// overlap instead of running one after another. All threads share one `body` by reference and tell
// themselves apart by `t`. It returns only after joining, so a body may capture the caller's
// locals by reference.
template <class Body>
void on_threads(int count, Body body) {
  std::vector<std::thread> threads;
  std::atomic<bool> go{false};
  for (int t = 0; t < count; ++t) {
    // `t` is copied because the loop variable changes while the thread is starting.
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      body(t);
    });
  }
  go = true;
  for (auto& thread : threads) thread.join();
}

class ThreadedBridge : public BridgeRig {
 protected:
  // In queue mode posted work waits for run_posted(), so each test chooses the thread that acts as
  // the UI.
  ThreadedBridge() { program.ui = StandInProgram::Ui::kQueue; }

  std::string event_message(const std::string& command) {
    return R"({"cmd":"qelvo",")" + std::string(bridge::kModuleField) + R"(":"Event","message":)" +
           command + R"(,"callback":1,"error":2})";
  }
};

// Odd threads resolve and even ones reject, four of each, all through copies of one handle.
// Whichever comes first, the page must get a single script.
TEST_F(ThreadedBridge, CopiesOfOneReplyRacingAnswerOnce) {
  for (int round = 0; round < 200; ++round) {
    const bridge::ReplyHandle reply(main_window, 10, 20);
    on_threads(kThreads, [&](int t) {
      const bridge::ReplyHandle copy = reply;
      if (t % 2) {
        copy.resolve(json::Value(t));
      } else {
        copy.reject(json::Value("no"));
      }
    });
    // The answer may still sit in the UI queue, so it is drained before counting. shapes() also
    // empties the page's record, which lets every round expect exactly one.
    program.run_posted();
    ASSERT_EQ(shapes(main_window).size(), 1u);
  }
}

TEST_F(ThreadedBridge, ListenUnlistenAndEmitWhileWindowsGo) {
  program.tasks = StandInProgram::Tasks::kThreads;
  std::vector<std::shared_ptr<shell::Window>> extra;
  for (int i = 0; i < kThreads; ++i) extra.push_back(open("w" + std::to_string(i), kServiceUrl));

  std::atomic<bool> done{false};
  // The UI thread: runs what is posted and closes windows as it goes.
  std::thread ui([&] {
    std::size_t closed = 0;
    // Goes on after `done` until the queue is empty, so messages posted late are still handled.
    while (!done.load() || program.posted_count() > 0) {
      program.run_posted();
      // One window closes per pass while workers keep posting for it, so some messages are handled
      // after their window has closed. The shared pointers in `extra` and in the posted tasks keep
      // the object alive.
      if (closed < extra.size()) program.close(extra[closed++]);
      std::this_thread::yield();
    }
  });
  // Pages post their messages; the UI thread handles them one at a time.
  const auto page_posts = [&](const std::shared_ptr<shell::Window>& window, std::string text) {
    // Window and text are captured by value, since the task runs later on the UI thread when the
    // caller's strings are gone.
    program.post_to_ui(
        [this, window, text = std::move(text)] { bridge.pages.handle_page_message(window, text); });
  };
  on_threads(kThreads, [&](int t) {
    const auto& window = extra[t];
    for (int i = 0; i < 50; ++i) {
      page_posts(window, event_message(R"({"cmd":"listen","event":"e)" + std::to_string(i % 5) +
                                       R"(","handler":3})"));
      (void)bridge.events.emit_from_window(*main_window, "e" + std::to_string(i % 5),
                                           json::Value(i));
      bridge.events.has_page_listener(*window, {std::nullopt, "e1"});
      page_posts(window, event_message(R"({"cmd":"emit","event":"e1","payload":)" +
                                       std::to_string(i) + "}"));
      page_posts(window, event_message(R"({"cmd":"unlisten","event":"e1","eventId":)" +
                                       std::to_string(i) + "}"));
    }
  });
  // Worker tasks end first, while the UI thread is still draining what they post. Only then may
  // `done` stop that thread, and the last run_posted() takes anything that slipped in after its
  // final check.
  program.join_tasks();
  done = true;
  ui.join();
  program.run_posted();
  for (const auto& window : {main_window, other_window}) {
    for (const auto& shape : shapes(window)) EXPECT_NE(shape.kind, ScriptKind::kConsoleError);
  }
}

TEST(UiTaskQueueThreads, PostsFromManyThreadsRunOnceInEachThreadsOrder) {
  std::atomic<int> wakes{0};
  UiTaskQueue queue([&] { ++wakes; });
  // One list per posting thread, filled only by the UI thread and read after it is joined, so no
  // lock is needed.
  std::vector<std::vector<int>> seen(kThreads);
  std::atomic<bool> posting{true};
  std::thread ui([&] {
    while (posting.load()) queue.run_pending();
    // Takes the tasks posted between the last pass and the moment `posting` turned false.
    queue.run_pending();
  });
  on_threads(kThreads, [&](int t) {
    for (int i = 0; i < 5000; ++i) ASSERT_TRUE(queue.post([&seen, t, i] { seen[t].push_back(i); }));
  });
  posting = false;
  ui.join();
  for (const auto& order : seen) {
    ASSERT_EQ(order.size(), 5000u);
    // Together with the size check this rules out lost, repeated and reordered tasks within each
    // thread.
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(order[i], i);
  }
  queue.close();
  EXPECT_FALSE(queue.post([] {}));
}

TEST(UiTaskQueueThreads, CloseRacingPostsDropsTheRest) {
  for (int round = 0; round < 50; ++round) {
    UiTaskQueue queue([] {});
    std::atomic<int> ran{0};
    std::atomic<int> accepted{0};
    std::thread closer([&] { queue.close(); });
    on_threads(4, [&](int) {
      for (int i = 0; i < 100; ++i) {
        if (queue.post([&] { ++ran; })) ++accepted;
      }
    });
    // The close must be complete before run_pending(), or accepted tasks could still run and `ran`
    // would not be 0.
    closer.join();
    queue.run_pending();
    // Tasks accepted before the close were dropped with it, never run.
    EXPECT_EQ(ran.load(), 0);
    EXPECT_FALSE(queue.post([] {}));
  }
}

TEST(TaskPoolThreads, SpawnsFromManyThreadsAllRun) {
  std::atomic<int> ran{0};
  {
    // The pool is destroyed only after all 16,000 tasks have run, so the count does not depend on
    // what its destructor does with waiting tasks.
    TaskPool pool(4);
    on_threads(kThreads, [&](int) {
      for (int i = 0; i < 2000; ++i) pool.spawn([&] { ++ran; });
    });
    while (ran.load() < kThreads * 2000) std::this_thread::yield();
  }
  EXPECT_EQ(ran.load(), kThreads * 2000);
}

// The pool goes away while its tasks are still adding to it, and the test passes by getting past
// that destructor. 100 tasks that each spawn one more give at most 200 runs; fewer are accepted,
// as waiting tasks need not start.
TEST(TaskPoolThreads, DestroyedWhileTasksSpawnMoreDoesNotHang) {
  std::atomic<int> ran{0};
  {
    TaskPool pool(2);
    for (int i = 0; i < 100; ++i) {
      pool.spawn([&] {
        ++ran;
        pool.spawn([&] { ++ran; });
      });
    }
  }
  EXPECT_LE(ran.load(), 200);
}

}  // namespace
}  // namespace qelvo::robustness
