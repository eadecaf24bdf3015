// Punycode, the ASCII spelling of a label's code points after "xn--".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qelvo::url::detail {

// nullopt for a non-ASCII input, a bad digit, a truncated number, an
// overflow, or a code point past U+10FFFF.
std::optional<std::u32string> punycode_decode(std::string_view ascii);

// Lower-case digits; nullopt only when the numbers overflow (labels far
// longer than any name).
std::optional<std::string> punycode_encode(std::u32string_view text);

}  // namespace qelvo::url::detail
