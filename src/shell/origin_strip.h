// What the strip above the page says when a window shows something other
// than the service. There is no address bar: without it, a site that took
// the service's place (a popup can send the main window anywhere) would look
// the same as the service, sign-in form and all.
#pragma once

#include <optional>
#include <string>

#include "shell/words.h"
#include "support/url/url.h"

namespace qelvo::shell {

struct StripText {
  std::string origin;       // "https://example.com:8443", "about:blank", "data:"
  bool not_secure = false;  // plain http
};

// The strip for a document at `address`, or none for the service's own
// origin. `service` is null for a popup, which always shows its origin.
std::optional<StripText> origin_strip(const std::string& address, const url::Url* service);

namespace strip_words {
inline constexpr const char* kNotSecure = words::mark("Not secure");
// TRANSLATORS: the button on the strip that loads the service again.
inline constexpr const char* kBackToService = words::mark("Back to QelvoChat");
}  // namespace strip_words

}  // namespace qelvo::shell
