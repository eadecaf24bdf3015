// The names saved downloads get: a plain file name from whatever the server
// suggested, and a free one when that is taken.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace qelvo::shell::gtk {

// What the engine adds to a download's name for the file it writes while the
// download runs.
inline constexpr std::string_view kEnginesPartName = ".wkdownload";

// A single file name: no folders, no control characters, no characters that
// reorder or hide text, no leading dots, not empty, and short enough for a
// " (NNNN)" and the engine's ".wkdownload" to fit within NAME_MAX, and never
// ending in ".wkdownload" itself.
std::string safe_download_name(std::string_view suggested);

// `folder`/`name`, or the first "stem (n).ext" there that `taken` refuses
// for the name and for the engine's part files of it ("<name>.wkdownload",
// and "<name>.wkdownload~" that it moves an old part file to); none when
// every number up to a bound is taken.
std::filesystem::path free_download_path(
    const std::filesystem::path& folder, const std::string& name,
    const std::function<bool(const std::filesystem::path&)>& taken);

}  // namespace qelvo::shell::gtk
