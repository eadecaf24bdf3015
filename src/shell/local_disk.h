// The few questions the window layer puts to the disk. Each backend's folder
// answers them for its system, in its local_disk.cpp, a library of its own
// below the core. Paths are UTF-8 in the system's own spelling
// (shell/path_text.h).
#pragma once

#include <string>

#include "support/result.h"

namespace qelvo::shell {

// A regular file, not a folder or anything else, is at `path` (links
// followed).
bool is_regular_file(const std::string& path);

// Creates `folder` with any missing parents; an existing folder is fine.
// Failure is the system's text.
Result<void, std::string> make_folders(const std::string& folder);

// The path made absolute with symbolic links followed as far as it exists;
// the rest follows as it was spelt (normal_path() reads it). When the system
// cannot say, the path as it was given.
std::string resolved_path(const std::string& path);

}  // namespace qelvo::shell
