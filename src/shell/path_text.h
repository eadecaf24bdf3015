// Paths as the window layer holds them: UTF-8 text in the system's own
// spelling. Only the text is looked at here; shell/local_disk.h asks the disk.
//
// The window layer does its own path arithmetic, small as it is, rather than
// use <filesystem>: that library would be most of the Windows executable's
// size, for a join and a comparison.
#pragma once

#include <string>
#include <string_view>

namespace qelvo::shell {

// What joins a folder and a name on this system.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// `folder` and `name` with one separator between them.
std::string joined_path(std::string_view folder, std::string_view name);

// The path in its generic form, normalised by its text alone. Separators
// become "/" (on Windows "\" is one too) and a run of them one; "." names go,
// as does a name followed by ".."; ".." right after the root goes. A closing
// separator stays, except after a "..". An empty path stays empty; one that
// normalises to nothing is ".". On Windows, a drive ("C:"), a share
// ("//server/share") or a device path ("//?/C:") leads the root, and ".."
// never climbs over a share or a device path.
std::string normal_path(std::string_view path);

// For a normal path: everything before its last name ("/a/b" gives "/a", "/a"
// gives "/", "a" gives ""); the root itself for a root.
std::string_view parent_path(std::string_view normal);

// For a normal path: whether it ends in a name, not in a root or a separator.
bool ends_in_name(std::string_view normal);

// For a normal path: the same without its closing separator ("/a/b/" and
// "/a/b" are one folder); a root keeps its own.
std::string_view without_closing_separator(std::string_view normal);

}  // namespace qelvo::shell
