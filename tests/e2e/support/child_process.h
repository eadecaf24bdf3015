// Starts a program with a chosen environment and collects its exit status and
// standard error.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qelvo::testing {

class ChildProcess {
 public:
  // `environment` replaces the inherited one entirely.
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               const std::map<std::string, std::string>& environment);
  ~ChildProcess();  // kills a child that is still running
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // The exit status, or none when it did not end in time (or died of a
  // signal, reported as 128 + signal).
  std::optional<int> wait(std::chrono::milliseconds timeout);
  bool running();
  std::string standard_error() const;

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string stderr_path_;
};

// The environment a test program starts from: just enough to run.
std::map<std::string, std::string> minimal_environment();

// The minimal environment on X display `display`, with HOME and every XDG
// folder inside `home`, so that a run leaves nothing behind outside it.
std::map<std::string, std::string> program_environment(const std::string& display,
                                                       const std::filesystem::path& home);

}  // namespace qelvo::testing
