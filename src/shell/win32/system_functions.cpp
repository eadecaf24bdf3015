/*
 * Wraps system calls so that buffers, error codes and encodings become plain strings and values.
 * Failed lookups come back as null, 0, an empty text or false, so callers have to test the result.
 * The build number rests on the function lookup, the folder on the executable's path, and the
 * HRESULT text on the system's message.
 */
#include "shell/win32/system_functions.h"

#include <cstdio>

#include "support/unicode/unicode.h"

namespace qelvo::shell::win32 {

void* find_system_function(const wchar_t* library, const char* name) {
  // A full path: a library of the same name beside the executable must never
  // be picked up instead of the system's.
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  // When the buffer is too small the call returns the size it needs, so a value of MAX_PATH or
  // more means folder holds no usable path.
  if (length == 0 || length >= MAX_PATH) return nullptr;
  std::wstring path(folder, length);
  path += L'\\';
  path += library;
  // A module that is already loaded is reused. The reference LoadLibraryW takes is never given
  // back, which keeps the returned address valid.
  HMODULE module = GetModuleHandleW(path.c_str());
  if (!module) module = LoadLibraryW(path.c_str());
  if (!module) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(module, name));
}

DWORD windows_build_number() {
  // RTL_OSVERSIONINFOW has the layout of OSVERSIONINFOW.
  using RtlGetVersionFn = LONG WINAPI(OSVERSIONINFOW*);
  // Looked up once, on the first call; later calls reuse the value, even a 0 from a failure.
  static const DWORD build = [] {
    auto* get_version = system_function<RtlGetVersionFn>(L"ntdll.dll", "RtlGetVersion");
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    if (!get_version || get_version(&info) != 0) return DWORD{0};
    return info.dwBuildNumber;
  }();
  return build;
}

std::wstring to_wide(std::string_view utf8) {
  const std::u16string units = unicode::utf8_to_utf16(utf8);
  return std::wstring(units.begin(), units.end());
}

std::string to_utf8(std::wstring_view wide) {
  return unicode::utf16_to_utf8(std::u16string(wide.begin(), wide.end()));
}

std::wstring executable_path() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A cut-off path returns the full buffer size, so only a smaller length is complete; otherwise
    // 260 characters grow to 520, then 1040.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::wstring executable_folder() {
  const std::wstring path = executable_path();
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

bool is_file(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string system_error_text(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0 || !buffer) return "unknown error " + std::to_string(code);
  std::wstring text(buffer, length);
  LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
    text.pop_back();
  }
  return to_utf8(text);
}

std::string hresult_text(HRESULT result) {
  // Ten characters and the NUL, as in 0x80070002, need 11 of the 16.
  char code[16];
  std::snprintf(code, sizeof(code), "0x%08lX", static_cast<unsigned long>(result));
  return system_error_text(static_cast<DWORD>(result)) + " (" + code + ")";
}

}  // namespace qelvo::shell::win32
