// Where the web view keeps the profile: the per-user application data folder
// joined with the application identifier.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/errors.h"
#include "support/result.h"

namespace qelvo::shell {

// None when the system did not tell us where per-user data lives; the engine
// then uses its own default location.
std::optional<std::string> data_folder_for(const std::optional<std::string>& user_data_root,
                                           std::string_view identifier);

// Creates the folder with any missing parents; an existing folder is fine.
// Failure is an IoError carrying the system's text.
Result<void, ShellError> ensure_folder(const std::string& folder);

}  // namespace qelvo::shell
