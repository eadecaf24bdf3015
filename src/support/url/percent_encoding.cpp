/*
 * Decides which characters may stand as they are in a given part of an address and writes the rest
 * as "%XX" with upper-case digits. Encoding splits UTF-8 into code points, tests each against the
 * chosen set and escapes all its bytes or none. Decoding works on plain bytes and needs no set.
 * '%' is escaped only by kComponent and kFormUrlencoded, so the other sets leave existing escapes
 * intact.
 */
#include "support/url/percent_encoding.h"

#include "support/unicode/unicode.h"

namespace qelvo::url {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_one_of(char32_t c, std::u32string_view chars) {
  return chars.find(c) != std::u32string_view::npos;
}

}  // namespace

bool in_encode_set(char32_t c, EncodeSet set) {
  // The sets differ only within printable ASCII. This test also guarantees that a character left
  // unescaped fits the one-byte cast in append_percent_encoded.
  if (c < 0x20 || c > 0x7E) return true;
  switch (set) {
    case EncodeSet::kC0Control:
      return false;
    case EncodeSet::kFragment:
      return is_one_of(c, U" \"<>`");
    case EncodeSet::kQuery:
      return is_one_of(c, U" \"#<>");
    case EncodeSet::kSpecialQuery:
      return is_one_of(c, U" \"#<>'");
    case EncodeSet::kPath:
      return is_one_of(c, U" \"#<>?^`{}");
    case EncodeSet::kUserinfo:
      return is_one_of(c, U" \"#<>?^`{}/:;=@[\\]|");
    case EncodeSet::kComponent:
      return is_one_of(c, U" \"#<>?^`{}/:;=@[\\]|$%&+,");
    case EncodeSet::kFormUrlencoded:
      return is_one_of(c, U" \"#<>?^`{}/:;=@[\\]|$%&+,!'()~");
  }
  return true;
}

void append_percent_encoded(std::string& out, char32_t c, EncodeSet set) {
  if (!in_encode_set(c, set)) {
    out += static_cast<char>(c);
    return;
  }
  std::string bytes;
  unicode::append_utf8(bytes, c);
  for (const char byte : bytes) {
    // Unsigned, because a negative char would index before the table. U+00E9 is the bytes C3 A9
    // and comes out as "%C3%A9".
    const auto b = static_cast<unsigned char>(byte);
    out += '%';
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 0xF];
  }
}

std::string percent_encode(std::string_view utf8, EncodeSet set) {
  std::string out;
  out.reserve(utf8.size());
  for (const char32_t c : unicode::utf8_to_utf32(utf8)) append_percent_encoded(out, c, set);
  return out;
}

std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (size_t i = 0; i < input.size(); ++i) {
    int high = -1, low = -1;
    // Both digits must lie inside the input, so "%41%4" gives "A%4". Decoded output is not scanned
    // again: "%2541" gives "%41".
    if (input[i] == '%' && i + 2 < input.size()) {
      high = hex_value(input[i + 1]);
      low = hex_value(input[i + 2]);
    }
    if (high >= 0 && low >= 0) {
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += input[i];
    }
  }
  return out;
}

}  // namespace qelvo::url
