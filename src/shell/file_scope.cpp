/*
 * Decides whether a path may be touched, from patterns fixed at construction and from paths
 * dropped later. Patterns go through generic_pattern and paths through normal_path before they are
 * compared. The mutex guards just the two dropped-path lists; the patterns do not change after the
 * constructor and are read without it.
 */
#include "shell/file_scope.h"

#include <algorithm>

#include "shell/local_disk.h"
#include "shell/path_pattern.h"
#include "shell/path_text.h"

namespace qelvo::shell {

namespace {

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
  // An empty list matches nothing, so it neither denies nor allows.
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

void FileScope::allow_dropped_path(const std::string& path) {
  // The disk is asked once, at the drop, and before the lock, so a slow disk does not hold up
  // is_allowed on another thread.
  const bool regular_file = is_regular_file(path);
  const std::string normal = normal_path(path);
  std::lock_guard lock(mutex_);
  if (regular_file) {
    allowed_.push_back(normal);
  } else {
    // Its entries are found by their parent, which has no closing separator.
    directories_.emplace_back(without_closing_separator(normal));
  }
}

bool FileScope::is_allowed(const std::string& path) const {
  const std::string wanted = normal_path(path);
  if (any_matches(deny_patterns_, wanted, literal_leading_dot_)) return false;
  if (any_matches(allow_patterns_, wanted, literal_leading_dot_)) return true;
  std::lock_guard lock(mutex_);
  if (std::find(allowed_.begin(), allowed_.end(), wanted) != allowed_.end()) return true;
  // "dir/.." and the like must not reach outside: compare normalised parents.
  const std::string_view parent = parent_path(wanted);
  // With /a/b dropped as a directory, /a/b/c passes because its parent is listed; /a/b/c/d has the
  // parent /a/b/c and does not.
  return ends_in_name(wanted) &&
         std::find(directories_.begin(), directories_.end(), parent) != directories_.end();
}

}  // namespace qelvo::shell
