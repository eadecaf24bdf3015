/*
 * Walks UTF-8 text one sequence at a time to validate it or to build JSON literals and debug
 * quotes, and separately lays out doubles as decimal text. The validity check and both quoting
 * functions share one decoder, which hands back a code point, a byte length and a validity flag.
 * Their loops advance by that length, which is at least 1 even for ill-formed input, so they reach
 * the end of the text. Calls share nothing but constant tables.
 */
#include "support/json/text.h"

#include "support/unicode/unicode.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace qelvo::json::detail {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

unsigned char byte_at(std::string_view text, std::size_t at) {
  return static_cast<unsigned char>(text[at]);
}

// Characters a debug print shows as \u{..} rather than as themselves:
// controls, separators other than the plain space, invisible format
// characters, combining marks that would glue onto the opening quote,
// private-use and non-characters. Unassigned code points print as they are.
bool is_unprintable(char32_t c) {
  struct Range {
    char32_t first;
    char32_t last;
  };
  // Keep this sorted and free of overlaps: the scan below gives up at the first range that starts
  // above the character, so an entry out of order could go unseen.
  static constexpr Range kRanges[] = {
      {0x0000, 0x001F},   {0x007F, 0x00A0},   {0x00AD, 0x00AD},   {0x0300, 0x036F},
      {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
      {0x08E2, 0x08E2},   {0x1680, 0x1680},   {0x180E, 0x180E},   {0x2000, 0x200F},
      {0x2028, 0x202F},   {0x205F, 0x2064},   {0x2066, 0x206F},   {0x3000, 0x3000},
      {0xD800, 0xF8FF},   {0xFDD0, 0xFDEF},   {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},
      {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x1D173, 0x1D17A},
      {0xE0001, 0xE0001}, {0xE0020, 0xE007F}, {0xE0100, 0xE01EF}, {0xF0000, 0x10FFFF},
  };
  // Masking maps the last two code points of every plane, such as U+FFFE and U+1FFFF, to one
  // value, so the table need not list them.
  if ((c & 0xFFFE) == 0xFFFE) return true;
  for (const Range& range : kRanges) {
    if (c < range.first) return false;
    if (c <= range.last) return true;
  }
  return false;
}

}  // namespace

// The index must lie inside the text, since the lead byte is read unchecked. The lead fixes the
// number of trail bytes and the range allowed for the first of them.
Utf8Step decode_utf8(std::string_view text, std::size_t at) {
  const unsigned char lead = byte_at(text, at);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t trail_count = 0;
  char32_t code_point = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    trail_count = 1;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trail_count = 2;
    code_point = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trail_count = 3;
    code_point = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    // Bytes 80..C1 and F5..FF cannot start a sequence; the default step reports one bad byte.
    return {};
  }
  for (std::size_t i = 1; i <= trail_count; ++i) {
    if (at + i >= text.size()) return {0, i, false};
    const unsigned char trail = byte_at(text, at + i);
    // Here i equals the bytes accepted so far, so the offending byte is left for the next step: E2
    // 82 41 gives length 2, and 41 is then read as "A".
    if (trail < low || trail > high) return {0, i, false};
    // Only the first trail byte can have a narrowed range; later ones take the full 80..BF.
    low = 0x80;
    high = 0xBF;
    // Each trail byte adds six bits: E2 82 AC builds up as 2, 82, 20AC.
    code_point = (code_point << 6) | (trail & 0x3F);
  }
  return {code_point, trail_count + 1, true};
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    // ASCII bytes skip the decoder. Empty text counts as valid.
    if (byte_at(text, at) < 0x80) {
      ++at;
      continue;
    }
    const Utf8Step step = decode_utf8(text, at);
    if (!step.valid) return false;
    at += step.length;
  }
  return true;
}

void append_string_literal(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t at = 0; at < text.size();) {
    const unsigned char b = byte_at(text, at);
    if (b < 0x80) {
      switch (b) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\b':
          out += "\\b";
          break;
        case '\f':
          out += "\\f";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        default:
          if (b < 0x20) {
            out += "\\u00";
            out += kHexDigits[b >> 4];
            out += kHexDigits[b & 0xF];
          } else {
            out += static_cast<char>(b);
          }
      }
      ++at;
      continue;
    }
    const Utf8Step step = decode_utf8(text, at);
    if (!step.valid) {
      unicode::append_utf8(out, 0xFFFD);
    } else if (step.code_point == 0x2028 || step.code_point == 0x2029) {
      // Valid JSON either way, but older script engines end a string literal
      // at a raw line or paragraph separator, and these literals get pasted
      // into scripts.
      out += step.code_point == 0x2028 ? "\\u2028" : "\\u2029";
    } else {
      out.append(text.substr(at, step.length));
    }
    at += step.length;
  }
  out += '"';
}

std::string format_float(double value) {
  // Tested before the sign, so NaN prints without one whatever its sign bit.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  std::string out;
  // signbit also sees negative zero, which a comparison with 0 would miss, so -0.0 prints as
  // "-0.0".
  if (std::signbit(value)) {
    out += '-';
    value = -value;
  }
  if (value == 0) return out + "0.0";

  // Shortest round-trip digits, then laid out by magnitude: plain decimals
  // for 1e-5 <= |v| < 1e16, exponent form outside.
  char buffer[64];
  // The shortest scientific form of a double is far shorter than the buffer, so the conversion's
  // error code is not consulted.
  const auto converted =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view scientific(buffer, static_cast<std::size_t>(converted.ptr - buffer));
  const std::size_t e = scientific.find('e');
  std::string digits(1, scientific[0]);
  // "1.5e-07" gives the digits 15. A lone digit, as in "1e+16", has no decimal point to skip.
  if (e > 1) digits.append(scientific.substr(2, e - 2));
  std::string_view exponent_text = scientific.substr(e + 1);
  const bool negative_exponent = exponent_text.front() == '-';
  // from_chars refuses a leading plus, so the sign is taken off by hand.
  if (exponent_text.front() == '-' || exponent_text.front() == '+') exponent_text.remove_prefix(1);
  int exponent = 0;
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
  if (negative_exponent) exponent = -exponent;

  const int length = static_cast<int>(digits.size());
  const int point = exponent + 1;  // digits before the decimal point
  // Whole numbers: 1500 has digits 15 and point 4, so two zeros and ".0" follow.
  if (point >= length && point <= 16) {
    out += digits;
    out.append(static_cast<std::size_t>(point - length), '0');
    // The point falls inside the digits: 123.25 has point 3.
    out += ".0";
  } else if (point > 0 && point <= 16) {
    out += digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(point));
  } else if (point > -5 && point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else {
    out += digits[0];
    if (length > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += std::to_string(point - 1);
  }
  return out;
}

std::string debug_quote(std::string_view text) {
  std::string out = "\"";
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Step step = decode_utf8(text, at);
    const char32_t c = step.valid ? step.code_point : 0xFFFD;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case 0:
        out += "\\0";
        break;
      default:
        if (is_unprintable(c)) {
          out += "\\u{";
          bool leading = true;
          for (int shift = 20; shift >= 0; shift -= 4) {
            const unsigned digit = (c >> shift) & 0xF;
            if (leading && digit == 0 && shift > 0) continue;
            leading = false;
            out += kHexDigits[digit];
          }
          out += '}';
        } else if (step.valid) {
          out.append(text.substr(at, step.length));
        } else {
          // Ill-formed input gets the encoded replacement character, because copying the source
          // bytes would carry them into the output.
          unicode::append_utf8(out, c);
        }
    }
    at += step.length;
  }
  out += '"';
  return out;
}

}  // namespace qelvo::json::detail
