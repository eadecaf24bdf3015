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

  // Up to `workers` threads, each started when a task finds every worker
  // there is busy: a program whose tasks come one at a time runs one.
  explicit TaskPool(unsigned workers = default_worker_count());
  ~TaskPool();  // finishes running tasks, drops queued ones, joins
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  void spawn(Task task);

  static unsigned default_worker_count();

 private:
  void work();

  const unsigned max_workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> tasks_;
  bool stopping_ = false;
  // Workers waiting for a task.
  std::size_t idle_ = 0;
  std::vector<std::thread> workers_;
};

}  // namespace qelvo
