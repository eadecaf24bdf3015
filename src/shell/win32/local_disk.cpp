// The window layer's questions to the disk, answered through Win32.
#include "shell/local_disk.h"

#include <vector>

#include "shell/win32/system_functions.h"

namespace qelvo::shell {

using win32::system_error_text;
using win32::to_utf8;
using win32::to_wide;

bool is_regular_file(const std::string& path) {
  return win32::is_file(to_wide(path));
}

Result<void, std::string> make_folders(const std::string& folder) {
  std::wstring wide = to_wide(folder);
  while (wide.size() > 1 && (wide.back() == L'\\' || wide.back() == L'/')) wide.pop_back();
  if (wide.empty()) return fail(system_error_text(ERROR_PATH_NOT_FOUND));
  // Up to the nearest ancestor that exists, then down again making each
  // missing folder: a drive's root or a share is never made, only found.
  std::vector<std::wstring> missing;
  for (std::wstring at = wide; GetFileAttributesW(at.c_str()) == INVALID_FILE_ATTRIBUTES;) {
    missing.push_back(at);
    const size_t separator = at.find_last_of(L"\\/");
    if (separator == std::wstring::npos || separator == 0) break;
    at.resize(separator);
  }
  for (auto step = missing.rbegin(); step != missing.rend(); ++step) {
    if (CreateDirectoryW(step->c_str(), nullptr)) continue;
    const DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS) return fail(system_error_text(error));
  }
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return fail(system_error_text(GetLastError()));
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return fail(system_error_text(ERROR_DIRECTORY));
  return {};
}

std::string resolved_path(const std::string& path) {
  // As the runtime library's weakly_canonical() does here: Windows links are
  // not followed, the path is only made absolute.
  const std::wstring wide = to_wide(path);
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring full(needed, L'\0');
  const DWORD written = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (written == 0 || written >= needed) return path;
  full.resize(written);
  return to_utf8(full);
}

}  // namespace qelvo::shell
