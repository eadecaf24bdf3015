#include "shell/windows_path.h"

namespace qelvo::shell {

namespace {

bool is_slash(char16_t c) {
  return c == u'\\' || c == u'/';
}

bool is_drive_letter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

}  // namespace

bool is_full_windows_path(std::u16string_view path) {
  if (path.size() >= 3 && is_drive_letter(path[0]) && path[1] == u':' && is_slash(path[2])) {
    return true;
  }
  // A share needs a server name after the two slashes.
  return path.size() >= 3 && is_slash(path[0]) && is_slash(path[1]) && !is_slash(path[2]);
}

}  // namespace qelvo::shell
