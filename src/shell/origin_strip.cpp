#include "shell/origin_strip.h"

namespace qelvo::shell {

std::optional<StripText> origin_strip(const std::string& address, const url::Url* service) {
  const auto parsed = url::parse(address);
  if (!parsed) return StripText{address.empty() ? "about:blank" : address, false};
  if (service && url::same_origin(*parsed, *service)) return std::nullopt;
  StripText text;
  if (parsed->host_component()) {
    // The host as the parser keeps it: ASCII, an IDN in its xn-- form, so
    // that no look-alike letters pass for the real name.
    text.origin = parsed->origin();
  } else if (parsed->scheme() == "about") {
    text.origin = parsed->href_without_fragment();
  } else {
    // data:, blob: and the like carry no site of their own to name.
    text.origin = parsed->protocol();
  }
  text.not_secure = parsed->scheme() == "http";
  return text;
}

}  // namespace qelvo::shell
