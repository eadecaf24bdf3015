// The system's processes as /proc shows them at one moment. The engine's web
// processes run through its sandbox, so they are the program's descendants
// rather than its children; tests and the engine benchmark find them here.
#pragma once

#include <sys/types.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace qelvo::testing {

struct ProcessEntry {
  pid_t parent = 0;
  pid_t group = 0;
};
using ProcessTable = std::map<pid_t, ProcessEntry>;

ProcessTable read_process_table();

// `roots` and every process below one of them.
std::set<pid_t> with_descendants(const ProcessTable& table, std::set<pid_t> roots);

// The processes below `ancestor` whose program file is named `name`.
std::vector<pid_t> descendants_running(pid_t ancestor, const std::string& name);

}  // namespace qelvo::testing
