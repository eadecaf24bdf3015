#include "support/url/idna_updates.h"

#include "support/unicode/unicode.h"

namespace qelvo::url {

namespace {

// Deprecated format controls that are now dropped like other invisible
// characters.
bool is_now_ignored(char32_t c) {
  return c == 0x180E || (c >= 0x206A && c <= 0x206F);
}

// The case fold (NFKC_Casefold) of each letter that is now mapped; anything
// else comes back unchanged.
char32_t updated_mapping(char32_t c) {
  if (c >= 0x10A0 && c <= 0x10C5) return c - 0x10A0 + 0x2D00;  // Georgian capitals
  switch (c) {
    case 0x04C0:
      return 0x04CF;
    case 0x1E9E:
      return 0x00DF;
    case 0x2132:
      return 0x214E;
    case 0x2183:
      return 0x2184;
    case 0x2F868:
      return 0x36FC;
    case 0x2F874:
      return 0x5F53;
    case 0x2F91F:
      return 0x243AB;
    case 0x2F95F:
      return 0x7AEE;
    case 0x2F9BF:
      return 0x45D7;
    default:
      return c;
  }
}

}  // namespace

std::string apply_idna_updates(std::string_view utf8_domain) {
  std::string out;
  out.reserve(utf8_domain.size());
  for (const char32_t c : unicode::utf8_to_utf32(utf8_domain)) {
    if (!is_now_ignored(c)) unicode::append_utf8(out, updated_mapping(c));
  }
  return out;
}

}  // namespace qelvo::url
