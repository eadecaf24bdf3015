// The one door from other threads to the UI thread.
//
// Any thread posts; the UI thread runs what was posted, in posting order. The
// platform supplies `wake`, which must arrange for run_pending() to be called
// soon on the UI thread (an idle source, a posted window message).
#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace qelvo {

class UiTaskQueue {
 public:
  using Task = std::function<void()>;

  explicit UiTaskQueue(std::function<void()> wake) : wake_(std::move(wake)) {}
  UiTaskQueue(const UiTaskQueue&) = delete;
  UiTaskQueue& operator=(const UiTaskQueue&) = delete;

  // False once the queue is closed: the event loop has ended and nothing will
  // run the task.
  bool post(Task task);

  // UI thread only. Runs the tasks posted before the call; later ones wait
  // for the next wake.
  void run_pending();

  // The event loop has ended: drop what is pending and refuse new posts.
  void close();

 private:
  std::function<void()> wake_;
  std::mutex mutex_;
  std::deque<Task> tasks_;
  bool wake_pending_ = false;
  bool closed_ = false;
};

}  // namespace qelvo
