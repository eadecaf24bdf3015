#include "shell/file_scope.h"

#include <algorithm>
#include <system_error>

#include "shell/path_pattern.h"

namespace qelvo::shell {

namespace {

std::filesystem::path normal(const std::filesystem::path& path) {
  return path.lexically_normal();
}

std::string generic_pattern(std::string pattern) {
#ifdef _WIN32
  for (char& c : pattern) {
    if (c == '\\') c = '/';
  }
#endif
  return pattern;
}

bool any_matches(const std::vector<std::string>& patterns, const std::string& path,
                 bool literal_leading_dot) {
  return std::any_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) {
    return path_matches(pattern, path, literal_leading_dot);
  });
}

}  // namespace

FileScope::FileScope(std::vector<std::string> allow, std::vector<std::string> deny,
                     bool require_literal_leading_dot)
    : literal_leading_dot_(require_literal_leading_dot) {
  for (auto& pattern : allow) allow_patterns_.push_back(generic_pattern(std::move(pattern)));
  for (auto& pattern : deny) deny_patterns_.push_back(generic_pattern(std::move(pattern)));
}

void FileScope::allow_dropped_path(const std::filesystem::path& path) {
  std::error_code error;
  const bool regular_file = std::filesystem::is_regular_file(path, error);
  std::lock_guard lock(mutex_);
  (regular_file ? allowed_ : directories_).push_back(normal(path));
}

bool FileScope::is_allowed(const std::filesystem::path& path) const {
  const auto wanted = normal(path);
  const std::string text = wanted.generic_string();
  if (any_matches(deny_patterns_, text, literal_leading_dot_)) return false;
  if (any_matches(allow_patterns_, text, literal_leading_dot_)) return true;
  std::lock_guard lock(mutex_);
  if (std::find(allowed_.begin(), allowed_.end(), wanted) != allowed_.end()) return true;
  const auto parent = wanted.parent_path();
  // "dir/.." and the like must not reach outside: compare normalised parents.
  return wanted.has_filename() &&
         std::find(directories_.begin(), directories_.end(), parent) != directories_.end();
}

}  // namespace qelvo::shell
