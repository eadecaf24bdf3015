// Where the program's own pages come from: an absolute URL, or a local
// content location served by the shell under its local-content origin.
#pragma once

#include <string>
#include <variant>

#include "support/url/url.h"

namespace qelvo::shell {

struct LocalContent {
  std::string location;
};

using ContentSource = std::variant<LocalContent, url::Url>;

// The shell's local-content scheme, and the host name of its origin: pages
// of that scheme live at <scheme word>://qelvo.localhost/.
inline constexpr const char* kLocalContentScheme = "qelvo";
inline constexpr const char* kLocalContentHost = "qelvo.localhost";

// "https://qelvo.localhost", or "http://…" when local content goes over http.
std::string local_content_origin(bool local_content_over_http);

// The address under which a page counts as one of the program's own.
url::Url reference_address(const ContentSource& source, bool local_content_over_http);

}  // namespace qelvo::shell
