// The text of unreachable_page.html, compiled in (cmake/EmbedScripts).
#pragma once

#include <string_view>

namespace qelvo::shell::gtk {

extern const std::string_view kUnreachablePageSource;

}  // namespace qelvo::shell::gtk
