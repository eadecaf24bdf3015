// Text put into a page of the program's own, as HTML.
#pragma once

#include <string>
#include <string_view>

namespace qelvo::shell {

// `text` with the characters HTML gives a meaning escaped: safe between
// tags and inside a quoted attribute.
std::string escape_html(std::string_view text);

}  // namespace qelvo::shell
