/*
 * Prints each mark as one line on standard error and flushes it at once.
 */
#include "shell/startup_marks.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace qelvo::shell {

void startup_mark(const char* phase) {
  // Looked up on the first call, so setting the variable later changes nothing.
  static const bool wanted = std::getenv("QELVO_STARTUP_MARKS") != nullptr;
  if (!wanted) return;
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  std::fprintf(stderr, "startup-phase %s %lld\n", phase,
               static_cast<long long>(std::chrono::nanoseconds(now).count()));
  std::fflush(stderr);
}

}  // namespace qelvo::shell
