#pragma once

#include <string_view>

namespace qelvo::shell {

// Window labels: letters and digits of any script, "-", "/", ":" and "_".
bool is_valid_label(std::string_view label);

}  // namespace qelvo::shell
