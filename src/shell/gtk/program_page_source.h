// The text of program_page.html, compiled in (cmake/EmbedScripts).
#pragma once

#include <string_view>

namespace qelvo::shell::gtk {

extern const std::string_view kProgramPageSource;

}  // namespace qelvo::shell::gtk
