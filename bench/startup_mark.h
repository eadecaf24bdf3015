// The start-up mark both engine programs write to standard error when the
// first message of the page reaches them natively: the monotonic clock in
// nanoseconds, which the driver compares with the moment it started them.
#pragma once

#include <time.h>

#include <cstdio>

namespace qelvo::bench {

inline constexpr const char* kStartupMark = "startup-mark ";

// The monotonic clock in nanoseconds: steady_clock's, which the driver reads.
inline long long monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

// The same phase marks as our program's (shell/startup_marks.h), for the
// phases that the minimal program has too.
inline void mark_phase(const char* phase) {
  std::fprintf(stderr, "startup-phase %s %lld\n", phase, monotonic_ns());
}

inline void write_startup_mark() {
  std::fprintf(stderr, "%s%lld\n", kStartupMark, monotonic_ns());
  std::fflush(stderr);
}

}  // namespace qelvo::bench
