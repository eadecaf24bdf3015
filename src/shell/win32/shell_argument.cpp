/*
 * Turns a URL into one quoted command-line argument, escaping character by character and then
 * handling trailing backslashes.
 */
#include "shell/win32/shell_argument.h"

namespace qelvo::shell::win32 {

std::wstring quoted_address(std::wstring_view address) {
  std::wstring quoted = L"\"";
  for (wchar_t c : address) {
    if (c == L'"') {
      quoted += L"%22";
    } else {
      quoted += c;
    }
  }
  size_t trailing_backslashes = 0;
  while (trailing_backslashes < address.size() &&
         address[address.size() - 1 - trailing_backslashes] == L'\\') {
    ++trailing_backslashes;
  }
  quoted.append(trailing_backslashes, L'\\');
  quoted += L'"';
  return quoted;
}

}  // namespace qelvo::shell::win32
