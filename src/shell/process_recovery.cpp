/*
 * Keeps the times of recent losses, oldest first, and picks the answer to a new loss from how many
 * remain.
 */
#include "shell/process_recovery.h"

namespace qelvo::shell {

Recovery RecoveryPacer::decide(const ProcessEnded& ended, Clock::time_point now) {
  if (stopped_ || ended.requested || ended.process == EngineProcess::kHelper) {
    return Recovery::kNone;
  }

  while (!losses_.empty() && now - losses_.front() >= kPeriod) losses_.pop_front();
  // Losses at 0, 20 and 40 seconds make three and stop the window; at 0, 30 and 60 the first has
  // just expired, leaving two.
  losses_.push_back(now);
  if (losses_.size() >= kLimit) {
    stopped_ = true;
    return Recovery::kShowStoppedPage;
  }
  return ended.process == EngineProcess::kEngine ? Recovery::kRecreate : Recovery::kReload;
}

void RecoveryPacer::user_reloaded() {
  stopped_ = false;
  losses_.clear();
}

}  // namespace qelvo::shell
