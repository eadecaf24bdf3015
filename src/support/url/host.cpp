// The host parser and serializer.
#include "support/unicode/unicode.h"
#include "support/url/idna.h"
#include "support/url/ip_address.h"
#include "support/url/percent_encoding.h"
#include "support/url/url.h"

namespace qelvo::url {

namespace {

constexpr std::string_view kForbiddenHostCodePoints{"\0\t\n\r #/:<>?@[\\]^|", 17};

bool is_forbidden_domain_code_point(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte <= 0x1F || byte == 0x7F || c == '%' ||
         kForbiddenHostCodePoints.find(c) != std::string_view::npos;
}

bool is_ascii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) > 0x7F) return false;
  }
  return true;
}

std::string ascii_lowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

Result<Host, UrlError> parse_opaque_host(std::string_view input) {
  if (input.find_first_of(kForbiddenHostCodePoints) != std::string_view::npos) {
    return fail(UrlError{UrlErrorCode::kForbiddenHostCodePoint});
  }
  if (input.empty()) return Host::empty();
  return Host::opaque(percent_encode(input, EncodeSet::kC0Control));
}

// Names that are ASCII already skip UTS #46 and are only lower-cased, "xn--"
// labels included: their Punycode is taken as given, not decoded and checked,
// which is what the conformance data this parser is held to expects (it keeps
// "xn--a" and "xn--1ug.example" although they decode to invalid labels).
Result<std::string, UrlError> domain_name_to_ascii(std::string_view domain) {
  std::string ascii;
  if (is_ascii(domain)) {
    ascii = ascii_lowercase(domain);
  } else {
    auto converted = domain_to_ascii(domain);
    if (!converted || converted->empty()) return fail(UrlError{UrlErrorCode::kInvalidDomain});
    ascii = std::move(*converted);
  }
  for (const char c : ascii) {
    if (is_forbidden_domain_code_point(c)) {
      return fail(UrlError{UrlErrorCode::kForbiddenDomainCodePoint});
    }
  }
  return ascii;
}

}  // namespace

std::string_view Host::name() const {
  const auto* text = std::get_if<std::string>(&value_);
  return text != nullptr ? std::string_view(*text) : std::string_view();
}

Ipv4Address Host::ipv4_address() const {
  const auto* address = std::get_if<Ipv4Address>(&value_);
  return address != nullptr ? *address : 0;
}

Ipv6Address Host::ipv6_address() const {
  const auto* address = std::get_if<Ipv6Address>(&value_);
  return address != nullptr ? *address : Ipv6Address{};
}

std::string Host::serialize() const {
  switch (kind_) {
    case HostKind::kIpv4:
      return detail::serialize_ipv4(ipv4_address());
    case HostKind::kIpv6:
      return '[' + detail::serialize_ipv6(ipv6_address()) + ']';
    case HostKind::kDomain:
    case HostKind::kOpaque:
    case HostKind::kEmpty:
      break;
  }
  return std::string(name());
}

Result<Host, UrlError> parse_host(std::string_view input, HostSyntax syntax) {
  if (input.starts_with('[')) {
    if (input.size() < 2 || !input.ends_with(']')) {
      return fail(UrlError{UrlErrorCode::kInvalidIpv6});
    }
    const auto address = detail::parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return fail(UrlError{UrlErrorCode::kInvalidIpv6});
    return Host::ipv6(*address);
  }
  if (syntax == HostSyntax::kOpaque) return parse_opaque_host(input);
  if (input.empty()) return fail(UrlError{UrlErrorCode::kEmptyHost});

  // Percent-escapes may spell out any byte, so the decoded name is read as
  // UTF-8 again with broken sequences turned into U+FFFD (which IDNA refuses).
  const std::string domain = unicode::utf32_to_utf8(unicode::utf8_to_utf32(percent_decode(input)));
  auto ascii = domain_name_to_ascii(domain);
  if (!ascii) return fail(ascii.take_error());
  if (detail::ends_in_number(*ascii)) {
    const auto address = detail::parse_ipv4(*ascii);
    if (!address) return fail(UrlError{UrlErrorCode::kInvalidIpv4});
    return Host::ipv4(*address);
  }
  return Host::domain(std::move(*ascii));
}

}  // namespace qelvo::url
