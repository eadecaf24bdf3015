#include "support/threading/task_pool.h"

#include <algorithm>
#include <system_error>

namespace qelvo {

unsigned TaskPool::default_worker_count() {
  // Tasks mostly wait (on the UI thread, on the system), so a few more
  // workers than cores keeps one slow task from holding up the rest.
  return std::max(4u, std::thread::hardware_concurrency());
}

TaskPool::TaskPool(unsigned workers) : max_workers_(std::max(1u, workers)) {
  workers_.reserve(max_workers_);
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
    // Each thread costs a stack and, once it allocates, a heap arena of its
    // own, which a pool started whole would pay for tasks that never overlap.
    if (tasks_.size() > idle_ && workers_.size() < max_workers_) {
      try {
        workers_.emplace_back([this] { work(); });
      } catch (const std::system_error&) {
        // No thread to be had now: the workers there are take it in turn.
      }
    }
  }
  wake_.notify_one();
}

void TaskPool::work() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      ++idle_;
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      --idle_;
      if (stopping_) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

}  // namespace qelvo
