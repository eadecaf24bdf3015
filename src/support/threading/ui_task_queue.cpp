#include "support/threading/ui_task_queue.h"

namespace qelvo {

bool UiTaskQueue::post(Task task) {
  bool need_wake = false;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    tasks_.push_back(std::move(task));
    need_wake = !wake_pending_;
    wake_pending_ = true;
  }
  // Outside the lock: a platform wake may run the queue synchronously.
  if (need_wake) wake_();
  return true;
}

void UiTaskQueue::run_pending() {
  std::deque<Task> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(tasks_);
    wake_pending_ = false;
  }
  for (auto& task : batch) task();
}

void UiTaskQueue::close() {
  std::deque<Task> dropped;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(tasks_);
  }
  // Destroyed outside the lock: a task's captures may post on destruction.
}

}  // namespace qelvo
