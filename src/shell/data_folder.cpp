/*
 * Names the per-user profile folder and creates folders on disk, turning a failure into a
 * ShellError.
 */
#include "shell/data_folder.h"

#include "shell/local_disk.h"
#include "shell/path_text.h"

namespace qelvo::shell {

std::optional<std::string> data_folder_for(const std::optional<std::string>& user_data_root,
                                           std::string_view identifier) {
  // An empty root counts as missing, so the identifier is never joined to an empty path.
  if (!user_data_root || user_data_root->empty()) return std::nullopt;
  return joined_path(*user_data_root, identifier);
}

Result<void, ShellError> ensure_folder(const std::string& folder) {
  auto made = make_folders(folder);
  if (!made) return fail(ShellError{ShellErrorKind::kIoError, made.take_error(), {}, {}});
  return {};
}

}  // namespace qelvo::shell
