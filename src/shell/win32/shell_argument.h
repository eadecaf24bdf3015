// An address handed to ShellExecuteW must stay one argument: of the program
// named in "with", and of the command line that a scheme's registered handler
// builds around it.
#pragma once

#include <string>
#include <string_view>

namespace qelvo::shell::win32 {

// The address between double quotes. A double quote inside would end the
// quoted argument and let the rest become arguments of their own, so it is
// written as %22, which means the same in a URL; backslashes before the
// closing quote are doubled so they stay literal.
std::wstring quoted_address(std::wstring_view address);

}  // namespace qelvo::shell::win32
