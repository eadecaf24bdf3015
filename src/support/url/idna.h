// Domain names to their ASCII (Punycode) form, per UTS #46 with the options
// browsers use: nontransitional, bidi and joiner checks on, hyphen, STD3 and
// DNS-length checks off. The same code and tables on every edition.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qelvo::url {

// Well-formed UTF-8 in; nullopt when the name is not a valid international
// domain name.
std::optional<std::string> domain_to_ascii(std::string_view utf8_domain);

}  // namespace qelvo::url
