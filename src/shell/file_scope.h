// The paths file access may touch. Starts with what the configuration allows
// (nothing, in this program) and grows with the files the user drops on a
// window.
#pragma once

#include <filesystem>
#include <mutex>
#include <vector>

namespace qelvo::shell {

class FileScope {
 public:
  FileScope() = default;
  explicit FileScope(std::vector<std::filesystem::path> allowed) : allowed_(std::move(allowed)) {}

  // A regular file is allowed as itself; anything else as a directory whose
  // direct entries are allowed (not recursively).
  void allow_dropped_path(const std::filesystem::path& path);

  bool is_allowed(const std::filesystem::path& path) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::filesystem::path> allowed_;
  std::vector<std::filesystem::path> directories_;
};

}  // namespace qelvo::shell
