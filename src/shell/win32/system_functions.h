// Functions that newer Windows versions have and Windows 7 lacks. They are
// looked up when first needed and skipped where the system has none, so the
// executable imports nothing that Windows 7 cannot provide.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace qelvo::shell::win32 {

// The address of `name` in the system library `library` (a file name in the
// system folder), cast to the function type F; null when either is missing.
// The library stays loaded for the life of the process.
template <typename F>
F* system_function(const wchar_t* library, const char* name);

void* find_system_function(const wchar_t* library, const char* name);

template <typename F>
F* system_function(const wchar_t* library, const char* name) {
  return reinterpret_cast<F*>(find_system_function(library, name));
}

// The running system's build number (RtlGetVersion: unlike GetVersionEx it
// does not depend on the manifest); 0 when unknown.
DWORD windows_build_number();

// UTF-16 and UTF-8 at the API edge. Broken text is converted lossily.
std::wstring to_wide(std::string_view utf8);
std::string to_utf8(std::wstring_view wide);

// The system's message for an error code, without the trailing line break.
std::string system_error_text(DWORD code);

// An HRESULT as the system words it, with its code: "... (0x80070002)".
std::string hresult_text(HRESULT result);

// The running executable's full path; empty when the system cannot say.
std::wstring executable_path();

// The folder that holds it, without a closing backslash; empty when unknown.
std::wstring executable_folder();

// A file (not a folder) is at `path`.
bool is_file(const std::wstring& path);

}  // namespace qelvo::shell::win32
