// The paths file access may touch. Starts with what the configuration allows
// (nothing, in this program) and grows with the files the user drops on a
// window.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace qelvo::shell {

class FileScope {
 public:
  FileScope() = default;
  // Paths that match an `allow` pattern are allowed unless one matches a
  // `deny` pattern, which wins over everything, dropped paths included
  // (shell/path_pattern.h has the pattern rules).
  explicit FileScope(std::vector<std::string> allow, std::vector<std::string> deny = {},
                     bool require_literal_leading_dot = false);

  // A regular file is allowed as itself; anything else as a directory whose
  // direct entries are allowed (not recursively). Paths are UTF-8 in the
  // system's spelling; they are compared in normal form (shell/path_text.h).
  void allow_dropped_path(const std::string& path);

  bool is_allowed(const std::string& path) const;

 private:
  std::vector<std::string> allow_patterns_;
  std::vector<std::string> deny_patterns_;
  bool literal_leading_dot_ = false;

  mutable std::mutex mutex_;
  std::vector<std::string> allowed_;
  std::vector<std::string> directories_;
};

}  // namespace qelvo::shell
