/*
 * Runs one program per object. The constructor forks and execs it with standard input and output
 * on /dev/null and standard error in a temporary file; wait() polls for its end, and the
 * destructor kills what still runs and removes the file. status_ ties them together: once wait()
 * has reaped the child it holds the code, and neither later calls nor the destructor wait for that
 * pid again. The two functions at the end build environment maps for the constructor.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace qelvo::testing {

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& environment) {
  char stderr_template[] = "/tmp/qelvo-stderr-XXXXXX";
  const int stderr_fd = mkstemp(stderr_template);
  stderr_path_ = stderr_template;

  std::vector<std::string> argv_text{program};
  argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
  std::vector<std::string> env_text;
  for (const auto& [name, value] : environment) env_text.push_back(name + "=" + value);
  // These hold pointers into argv_text and env_text, so both must be complete before this: a later
  // push_back could move the strings.
  std::vector<char*> argv, envp;
  for (auto& text : argv_text) argv.push_back(text.data());
  for (auto& text : env_text) envp.push_back(text.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);

  pid_ = fork();
  if (pid_ == 0) {
    // Its own process group, so teardown also reaches the engine's helpers.
    setpgid(0, 0);
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDOUT_FILENO);
    dup2(stderr_fd, STDERR_FILENO);
    execve(program.c_str(), argv.data(), envp.data());
    // Reached when execve fails; 127 is what a shell reports for that. _exit skips the exit
    // handlers and stream buffers copied from the parent by fork.
    _exit(127);
  }
  close(stderr_fd);
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !status_) {
    // The group does not exist until the child has run setpgid, so the next line also kills the
    // child by its own pid.
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (pid_ > 0) kill(-pid_, SIGKILL);  // helpers left behind
  unlink(stderr_path_.c_str());
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!status_) {
    int raw = 0;
    const pid_t done = waitpid(pid_, &raw, WNOHANG);
    if (done == pid_) {
      // An exit with 3 gives 3; death by SIGKILL, signal 9, gives 137.
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      break;
    }
    // Checked after waitpid, so a zero timeout still looks once, which running() relies on.
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return status_;
}

bool ChildProcess::running() {
  return !wait(std::chrono::milliseconds(0));
}

std::string ChildProcess::standard_error() const {
  std::ifstream in(stderr_path_);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::map<std::string, std::string> minimal_environment() {
  std::map<std::string, std::string> environment;
  for (const char* name : {"PATH", "LANG", "LC_ALL"}) {
    if (const char* value = std::getenv(name)) environment[name] = value;
  }
  // Software rendering: the virtual display has no GPU.
  environment["WEBKIT_DISABLE_COMPOSITING_MODE"] = "1";
  environment["LIBGL_ALWAYS_SOFTWARE"] = "1";
  return environment;
}

std::map<std::string, std::string> program_environment(const std::string& display,
                                                       const std::filesystem::path& home) {
  auto environment = minimal_environment();
  environment["DISPLAY"] = display;
  environment["HOME"] = home.string();
  environment["XDG_DATA_HOME"] = (home / "data").string();
  environment["XDG_CACHE_HOME"] = (home / "cache").string();
  environment["XDG_CONFIG_HOME"] = (home / "config").string();
  environment["XDG_RUNTIME_DIR"] = home.string();
  return environment;
}

}  // namespace qelvo::testing
