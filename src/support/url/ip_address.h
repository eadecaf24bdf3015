// IP address hosts: reading the forms browsers accept, writing the canonical
// ones.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "support/url/url.h"

namespace qelvo::url::detail {

// Whether the last label of a domain is a number (decimal, octal "0..." or
// hex "0x..."), which makes the whole name an IPv4 address or an error.
bool ends_in_number(std::string_view domain);

// Accepts one to four parts, each decimal, octal or hex; the last part fills
// all remaining bytes ("127.1" is 127.0.0.1).
std::optional<Ipv4Address> parse_ipv4(std::string_view input);

// The text between the brackets: hex pieces, at most one "::", optionally an
// IPv4 address in the last 32 bits.
std::optional<Ipv6Address> parse_ipv6(std::string_view input);

std::string serialize_ipv4(Ipv4Address address);
// Lower-case hex, the first longest run of two or more zero pieces as "::",
// without the brackets.
std::string serialize_ipv6(const Ipv6Address& address);

}  // namespace qelvo::url::detail
