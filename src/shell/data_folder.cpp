#include "shell/data_folder.h"

#include <system_error>

namespace qelvo::shell {

std::optional<std::filesystem::path> data_folder_for(
    const std::optional<std::filesystem::path>& user_data_root, std::string_view identifier) {
  if (!user_data_root || user_data_root->empty()) return std::nullopt;
  return *user_data_root / std::filesystem::path(identifier);
}

Result<void, ShellError> ensure_folder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!error && !std::filesystem::is_directory(folder, error)) {
    error = std::make_error_code(std::errc::not_a_directory);
  }
  if (error) return fail(ShellError{ShellErrorKind::kIoError, error.message(), {}, {}});
  return {};
}

}  // namespace qelvo::shell
