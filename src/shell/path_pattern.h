// Path patterns of the file scope. A pattern is a path whose components may
// hold wildcards: `*` (any run of characters), `?` (one character) and
// `[...]` (one character of a set, `[!...]` outside it, `a-z` ranges); a
// component that is exactly `**` stands for any number of components, none
// included. Separators are "/" (and "\" on Windows, where paths are compared
// in their generic form).
#pragma once

#include <string_view>

namespace qelvo::shell {

// With `literal_leading_dot`, a name that begins with "." is matched only by
// a pattern component that begins with a literal "." (so `*` and `**` never
// reach hidden files or folders).
bool path_matches(std::string_view pattern, std::string_view path, bool literal_leading_dot);

}  // namespace qelvo::shell
