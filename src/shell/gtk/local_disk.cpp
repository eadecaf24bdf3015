// The window layer's questions to the disk, answered on Linux by the standard
// library: the size that <filesystem> costs matters only to the Windows
// executable.
#include "shell/local_disk.h"

#include <filesystem>
#include <system_error>

namespace qelvo::shell {

bool is_regular_file(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

Result<void, std::string> make_folders(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!error && !std::filesystem::is_directory(folder, error)) {
    error = std::make_error_code(std::errc::not_a_directory);
  }
  if (error) return fail(error.message());
  return {};
}

std::string resolved_path(const std::string& path) {
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  return error ? path : resolved.string();
}

}  // namespace qelvo::shell
