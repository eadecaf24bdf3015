// Character-class membership. Every answer here must be the same on Linux and
// Windows, so only \w consults the platform's Unicode tables (through the
// shared helper); digits and white space use fixed lists.
#include <algorithm>

#include "support/regex/regex_syntax.h"
#include "support/unicode/unicode.h"

namespace qelvo::regex_detail {

namespace {

// The Unicode White_Space property; it has been stable for many versions.
bool is_white_space(char32_t c) {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// ASCII only: a digit class that admitted other scripts' digits would let
// look-alike numerals through wherever \d guards a number.
bool is_ascii_digit(char32_t c) {
  return c >= U'0' && c <= U'9';
}

}  // namespace

bool matches_class_escape(ClassEscape escape, char32_t c) {
  switch (escape) {
    case ClassEscape::kWord:
      return unicode::is_word_character(c);
    case ClassEscape::kNotWord:
      return !unicode::is_word_character(c);
    case ClassEscape::kDigit:
      return is_ascii_digit(c);
    case ClassEscape::kNotDigit:
      return !is_ascii_digit(c);
    case ClassEscape::kSpace:
      return is_white_space(c);
    case ClassEscape::kNotSpace:
      return !is_white_space(c);
  }
  return false;
}

bool CharClass::matches(char32_t c) const {
  const bool in_ranges = std::any_of(ranges.begin(), ranges.end(), [c](const auto& range) {
    return c >= range.first && c <= range.second;
  });
  const bool hit = in_ranges || std::any_of(escapes.begin(), escapes.end(), [c](ClassEscape e) {
                     return matches_class_escape(e, c);
                   });
  return hit != negated;
}

}  // namespace qelvo::regex_detail
