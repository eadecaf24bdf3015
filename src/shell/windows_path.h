// Whether a Windows path names one place whatever the current folder and
// drive are. Paths read from the registry or the environment are handed to
// the library loader, which resolves anything else against state the
// program does not control.
#pragma once

#include <string_view>

namespace qelvo::shell {

// "C:\..." (either slash) or a share or device path ("\\server\...",
// "\\?\..."). Not "\folder" (the current drive), "C:folder" (that drive's
// current folder) or a bare name.
bool is_full_windows_path(std::u16string_view path);

}  // namespace qelvo::shell
