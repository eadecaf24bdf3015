// The window layer's questions to the disk, answered through POSIX.
#include "shell/local_disk.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace qelvo::shell {

namespace {

bool is_folder(const std::string& path) {
  struct stat facts {};
  return ::stat(path.c_str(), &facts) == 0 && S_ISDIR(facts.st_mode);
}

// realpath() into a string; empty when the path cannot be resolved.
std::string real_path(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return {};
  std::string text(resolved);
  std::free(resolved);
  return text;
}

}  // namespace

bool is_regular_file(const std::string& path) {
  struct stat facts {};
  return ::stat(path.c_str(), &facts) == 0 && S_ISREG(facts.st_mode);
}

Result<void, std::string> make_folders(const std::string& folder) {
  if (folder.empty()) return fail(std::string(std::strerror(ENOENT)));
  // Each ancestor in turn, from the root down: a missing one is made, one
  // that exists must be a folder.
  for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
    const std::string step = folder.substr(0, end);
    if (::mkdir(step.c_str(), 0777) != 0 && errno != EEXIST) {
      return fail(std::string(std::strerror(errno)));
    }
    if (end == std::string::npos) break;
  }
  if (!is_folder(folder)) return fail(std::string(std::strerror(ENOTDIR)));
  return {};
}

std::string resolved_path(const std::string& path) {
  std::string absolute = path;
  if (absolute.empty() || absolute.front() != '/') {
    char here[PATH_MAX];
    if (!::getcwd(here, sizeof here)) return path;
    absolute = std::string(here) + "/" + path;
  }
  // The longest leading part that exists is resolved by the system (which
  // follows a link before it applies a ".." after it); the rest is text.
  for (size_t end = absolute.size();; end = absolute.rfind('/', end - 1)) {
    const std::string real = real_path(end == 0 ? "/" : absolute.substr(0, end));
    if (!real.empty()) return real + absolute.substr(end);
    if (end == 0) break;
  }
  return absolute;
}

}  // namespace qelvo::shell
