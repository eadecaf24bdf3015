#include "shell/process_recovery.h"

namespace qelvo::shell {

Recovery RecoveryPacer::decide(const ProcessEnded& ended, Clock::time_point now) {
  if (ended.requested || ended.process == EngineProcess::kHelper) return Recovery::kNone;

  // Counted whoever loaded the page: after the user's own try, a page that
  // keeps failing is shown as stopped again rather than loaded without end.
  while (!losses_.empty() && now - losses_.front() >= kPeriod) losses_.pop_front();
  losses_.push_back(now);
  if (losses_.size() >= kLimit) return Recovery::kShowStoppedPage;
  return ended.process == EngineProcess::kEngine ? Recovery::kRecreate : Recovery::kReload;
}

}  // namespace qelvo::shell
