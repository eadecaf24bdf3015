// Stands in for a program that the shell starts: writes down how it was
// started, one item a line in UTF-8, to the file named by QELVO_RECORDER_LOG:
//   argument <text>   each argument after the program's own name
//   folder <path>     the working folder it was given
//   show <n>          the show command it was given ("none" when none)
// The record appears at once and whole (written aside, then renamed).
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <fstream>
#include <string>

#include "shell/win32/system_functions.h"

int main() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"QELVO_RECORDER_LOG", path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 2;
  const std::wstring record = path;
  const std::wstring aside = record + L".part";
  {
    std::ofstream out(aside.c_str(), std::ios::binary | std::ios::trunc);
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; arguments && i < count; ++i)
      out << "argument " << qelvo::shell::win32::to_utf8(arguments[i]) << '\n';
    LocalFree(arguments);
    wchar_t folder[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, folder);
    out << "folder " << qelvo::shell::win32::to_utf8(folder) << '\n';
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    GetStartupInfoW(&startup);
    out << "show "
        << ((startup.dwFlags & STARTF_USESHOWWINDOW) ? std::to_string(startup.wShowWindow)
                                                     : std::string("none"))
        << '\n';
  }
  return MoveFileExW(aside.c_str(), record.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 3;
}
