// Marks on the way from the process's start to the service's first request,
// for the start-up benchmark to break that time down. Written to standard
// error only when QELVO_STARTUP_MARKS is set; otherwise a mark costs one
// test of a flag read once.
#pragma once

namespace qelvo::shell {

// "startup-phase <phase> <steady clock, ns>", each time a call site gets
// there; the benchmark reads the first of each. `phase` is a fixed text.
void startup_mark(const char* phase);

}  // namespace qelvo::shell
