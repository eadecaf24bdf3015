#include "shell/page_pacing.h"

#include <algorithm>

namespace qelvo::shell {

bool ExternalOpenPacer::take(PacingClock::time_point now) {
  if (last_ && now - *last_ < kPause) return false;
  last_ = now;
  return true;
}

bool ScriptPrintPacer::take(PacingClock::time_point now) {
  if (open_ || (allowed_from_ && now < *allowed_from_)) return false;
  // A print soon after the last pause ended repeats it; a page that has been
  // quiet for the longest pause starts over.
  const bool repeat = allowed_from_ && now - *allowed_from_ < kLongestPause;
  pause_ = repeat ? std::min(pause_ * 2, kLongestPause) : kFirstPause;
  open_ = true;
  return true;
}

void ScriptPrintPacer::closed(PacingClock::time_point now) {
  if (!open_) return;
  open_ = false;
  allowed_from_ = now + pause_;
}

}  // namespace qelvo::shell
