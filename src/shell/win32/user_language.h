// The user's interface language as Windows names it ("zh-CN", "en-US"): the
// one the program's words and the web view's own pages are in.
#pragma once

#include <string>

namespace qelvo::shell::win32 {

// Empty when Windows cannot name it.
std::wstring user_interface_language();

}  // namespace qelvo::shell::win32
