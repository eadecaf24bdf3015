/*
 * Takes one snapshot of /proc into a table, widens a set of pids to all their descendants through
 * the parent links, and picks those descendants whose program has a given file name.
 */
#include "support/process_tree.h"

#include <dirent.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qelvo::testing {

ProcessTable read_process_table() {
  ProcessTable table;
  DIR* proc = opendir("/proc");
  if (!proc) return table;
  while (dirent* entry = readdir(proc)) {
    // Entries such as "self" give 0 and are skipped.
    const pid_t pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;  // gone meanwhile
    // "pid (comm) state ppid pgrp ...": the name may hold spaces and brackets.
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    // From "7 (a) b) S 1 7" this leaves " S 1 7": state S, parent 1, group 7.
    std::istringstream rest(line.substr(close + 1));
    char state = 0;
    ProcessEntry process;
    rest >> state >> process.parent >> process.group;
    table[pid] = process;
  }
  closedir(proc);
  return table;
}

std::set<pid_t> with_descendants(const ProcessTable& table, std::set<pid_t> roots) {
  // The table runs by rising pid, and a child may have a lower pid than its parent, so passes
  // repeat until one adds nothing. With root 50, 40 below 50 and 30 below 40, the first pass adds
  // 40 and the second 30.
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [pid, process] : table) {
      if (roots.count(process.parent) && roots.insert(pid).second) grew = true;
    }
  }
  return roots;
}

std::vector<pid_t> descendants_running(pid_t ancestor, const std::string& name) {
  std::vector<pid_t> found;
  for (const pid_t pid : with_descendants(read_process_table(), {ancestor})) {
    if (pid == ancestor) continue;
    std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline");
    std::string program;
    // Arguments are separated by NUL bytes, so this reads just the first. A process that has ended
    // gives an empty name.
    std::getline(cmdline, program, '\0');
    if (std::filesystem::path(program).filename() == name) found.push_back(pid);
  }
  return found;
}

}  // namespace qelvo::testing
