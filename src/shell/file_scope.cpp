#include "shell/file_scope.h"

#include <algorithm>
#include <system_error>

namespace qelvo::shell {

namespace {

std::filesystem::path normal(const std::filesystem::path& path) {
  return path.lexically_normal();
}

}  // namespace

void FileScope::allow_dropped_path(const std::filesystem::path& path) {
  std::error_code error;
  const bool regular_file = std::filesystem::is_regular_file(path, error);
  std::lock_guard lock(mutex_);
  (regular_file ? allowed_ : directories_).push_back(normal(path));
}

bool FileScope::is_allowed(const std::filesystem::path& path) const {
  const auto wanted = normal(path);
  std::lock_guard lock(mutex_);
  if (std::find(allowed_.begin(), allowed_.end(), wanted) != allowed_.end()) return true;
  const auto parent = wanted.parent_path();
  // "dir/.." and the like must not reach outside: compare normalised parents.
  return wanted.has_filename() &&
         std::find(directories_.begin(), directories_.end(), parent) != directories_.end();
}

}  // namespace qelvo::shell
