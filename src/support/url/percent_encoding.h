// Percent-encoding with the character sets that each part of an address uses.
#pragma once

#include <string>
#include <string_view>

namespace qelvo::url {

// Each set contains the one before it, except kFragment (a side branch off
// kC0Control) and kSpecialQuery (a side branch off kQuery).
enum class EncodeSet {
  kC0Control,  // C0 controls and everything past '~'
  kFragment,
  kQuery,
  kSpecialQuery,
  kPath,
  kUserinfo,
  kComponent,       // what a query parameter name or value needs
  kFormUrlencoded,  // application/x-www-form-urlencoded, minus the '+' for space
};

bool in_encode_set(char32_t c, EncodeSet set);

// Appends `c` as UTF-8, with every byte percent-encoded when `c` is in `set`.
void append_percent_encoded(std::string& out, char32_t c, EncodeSet set);

// UTF-8 in, ASCII out; ill-formed UTF-8 encodes as U+FFFD.
std::string percent_encode(std::string_view utf8, EncodeSet set);

// Bytes out: "%" followed by two hex digits becomes that byte, anything else
// (including a stray "%") is kept as it is.
std::string percent_decode(std::string_view input);

}  // namespace qelvo::url
