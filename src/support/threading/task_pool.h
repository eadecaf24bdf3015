// Background workers for handlers that may block (window queries wait for the
// UI thread, opening a program waits for the system).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qelvo {

class TaskPool {
 public:
  using Task = std::function<void()>;

  explicit TaskPool(unsigned workers = default_worker_count());
  ~TaskPool();  // finishes running tasks, drops queued ones, joins
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  void spawn(Task task);

  static unsigned default_worker_count();

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace qelvo
