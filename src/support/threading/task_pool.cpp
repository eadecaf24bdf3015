#include "support/threading/task_pool.h"

#include <algorithm>

namespace qelvo {

unsigned TaskPool::default_worker_count() {
  // Tasks mostly wait (on the UI thread, on the system), so a few more
  // workers than cores keeps one slow task from holding up the rest.
  return std::max(4u, std::thread::hardware_concurrency());
}

TaskPool::TaskPool(unsigned workers) {
  workers_.reserve(workers);
  for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

TaskPool::~TaskPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    tasks_.clear();
  }
  wake_.notify_all();
  for (auto& worker : workers_) worker.join();
}

void TaskPool::spawn(Task task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void TaskPool::work() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (stopping_) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

}  // namespace qelvo
