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

// The host name of the shell's local-content origin.
inline constexpr const char* kLocalContentHost = "qelvo.localhost";

// "https://qelvo.localhost", or "http://…" when local content goes over http.
std::string local_content_origin(bool local_content_over_http);

// The address under which a page counts as one of the program's own.
url::Url reference_address(const ContentSource& source, bool local_content_over_http);

}  // namespace qelvo::shell
