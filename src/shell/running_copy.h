// One running copy of the program per user and data folder: what a start
// needs to find the copy that already runs on the same profile.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qelvo::shell {

// Names the profile a copy runs on. Backends build their own names from it
// (a bus name, a mutex and a window class), so two data folders never meet.
struct RunningCopyKey {
  std::string identifier;
  // 16 lower-case hex digits of a fixed hash of the data folder's path: the
  // same in every build of the program, so an updated copy still finds an
  // older one, and short enough for the systems' name limits.
  std::string folder_hash;
};

// The data folder's path as one text, with `.`, `..`, and a closing
// separator removed and symbolic links followed as far as the path exists.
// No folder (the engine's own default place) is a profile too.
RunningCopyKey running_copy_key(std::string_view identifier,
                                const std::optional<std::string>& data_folder);

// 64-bit FNV-1a of `text` as 16 lower-case hex digits.
std::string stable_hash_hex(std::string_view text);

}  // namespace qelvo::shell
