// Serialization and the derived views of a parsed address.
#include "support/url/url.h"

#include "support/url/parser.h"
#include "support/url/scheme.h"

namespace qelvo::url {

// The views point at string literals, so they outlive the error. The return after the switch
// catches a code outside the enumerators.
std::string_view UrlError::text() const {
  switch (code) {
    case UrlErrorCode::kRelativeWithoutBase:
      return "relative URL without a base";
    case UrlErrorCode::kEmptyHost:
      return "empty host";
    case UrlErrorCode::kInvalidPort:
      return "invalid port number";
    case UrlErrorCode::kInvalidIpv4:
      return "invalid IPv4 address";
    case UrlErrorCode::kInvalidIpv6:
      return "invalid IPv6 address";
    case UrlErrorCode::kInvalidDomain:
      return "invalid international domain name";
    case UrlErrorCode::kForbiddenDomainCodePoint:
      return "invalid domain character";
    case UrlErrorCode::kForbiddenHostCodePoint:
      return "invalid host character";
  }
  return "invalid URL";
}

Result<Url, UrlError> parse(std::string_view input, const Url* base) {
  return detail::Parser(input, base).run();
}

// Tests whether a port is present, not its value, so an explicit port 0 is kept.
std::optional<std::uint16_t> Url::port_or_default() const {
  return port_ ? port_ : detail::default_port(scheme_);
}

// The span points into path_, so it must not outlive this Url. The empty result covers an opaque
// path as well as a path with no segments.
std::span<const std::string> Url::path_segments() const {
  const auto* segments = std::get_if<std::vector<std::string>>(&path_);
  return segments != nullptr ? std::span<const std::string>(*segments)
                             : std::span<const std::string>();
}

std::string_view Url::opaque_path() const {
  const auto* path = std::get_if<std::string>(&path_);
  return path != nullptr ? std::string_view(*path) : std::string_view();
}

bool Url::is_special() const {
  return detail::is_special_scheme(scheme_);
}

// The empty host of a file address is not a domain either, so it gives nullopt too.
std::optional<std::string> Url::domain() const {
  if (!host_ || host_->kind() != HostKind::kDomain) return std::nullopt;
  return std::string(host_->name());
}

std::string Url::serialize(bool exclude_fragment) const {
  std::string out = scheme_ + ':';
  // Tests for presence, not content: an empty host still prints "//", which gives file addresses
  // their three slashes.
  if (host_) {
    out += "//";
    if (has_credentials()) {
      out += username_;
      // The colon appears only with a password, so a user alone prints as "u@" and a password
      // alone as ":p@".
      if (!password_.empty()) out += ':' + password_;
      out += '@';
    }
    out += host_->serialize();
    if (port_) out += ':' + std::to_string(*port_);
  } else if (!has_opaque_path() && path_segments().size() > 1 && path_segments()[0].empty()) {
    // A path that starts with an empty segment would print as "sc://x", which
    // reads back as a host; "sc:/.//x" keeps it a path.
    out += "/.";
  }
  out += pathname();
  // A query that is present but empty still prints its "?", and the fragment its "#". search() and
  // hash() return "" in those cases, so an address cannot be rebuilt exactly from them.
  if (query_) out += '?' + *query_;
  if (!exclude_fragment && fragment_) out += '#' + *fragment_;
  return out;
}

std::string Url::href() const {
  return serialize(false);
}

std::string Url::href_without_fragment() const {
  return serialize(true);
}

std::string Url::host() const {
  if (!host_) return {};
  if (!port_) return host_->serialize();
  return host_->serialize() + ':' + std::to_string(*port_);
}

std::string Url::hostname() const {
  return host_ ? host_->serialize() : std::string();
}

std::string Url::port() const {
  return port_ ? std::to_string(*port_) : std::string();
}

// Each segment brings its own leading slash: {"a", ""} gives "/a/", one empty segment gives "/",
// and no segments give "".
std::string Url::pathname() const {
  if (has_opaque_path()) return std::string(opaque_path());
  std::string out;
  for (const std::string& segment : path_segments()) {
    out += '/';
    out += segment;
  }
  return out;
}

std::string Url::search() const {
  return query_ && !query_->empty() ? '?' + *query_ : "";
}

std::string Url::hash() const {
  return fragment_ && !fragment_->empty() ? '#' + *fragment_ : "";
}

std::string Url::origin() const {
  if (scheme_ == "blob") {
    // A blob address carries its creator's address as its path; only web
    // origins are inherited from it.
    auto inner = parse(pathname());
    // The inner scheme is http or https here, so the nested call cannot come back to this branch.
    // A path that does not parse gives "null".
    if (inner && (inner->scheme_ == "http" || inner->scheme_ == "https")) return inner->origin();
    return "null";
  }
  if (scheme_ == "http" || scheme_ == "https" || scheme_ == "ws" || scheme_ == "wss" ||
      scheme_ == "ftp") {
    // The host is dereferenced unchecked, so a Url with one of these schemes must have one.
    std::string out = scheme_ + "://" + host_->serialize();
    if (port_) out += ':' + std::to_string(*port_);
    return out;
  }
  // file: and every non-special scheme get a fresh opaque origin.
  return "null";
}

bool same_origin(const Url& a, const Url& b) {
  const std::string origin = a.origin();
  // The text "null" stands for every opaque origin, so it is ruled out before comparing; otherwise
  // two unrelated file addresses would match. Scheme, host and stored port must all agree.
  return origin != "null" && origin == b.origin();
}

}  // namespace qelvo::url
