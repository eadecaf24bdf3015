// Character facts from ICU (the Linux build).
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include "support/unicode/unicode.h"

namespace qelvo::unicode {

bool is_alphabetic(char32_t c) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool is_numeric(char32_t c) {
  const int8_t type = u_charType(static_cast<UChar32>(c));
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// Narrower than is_numeric on numbers: of those categories only decimal digits are listed, so
// U+00B2 (superscript two) is numeric but not a word character.
bool is_word_character(char32_t c) {
  const auto cp = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(cp, UCHAR_ALPHABETIC) || u_hasBinaryProperty(cp, UCHAR_JOIN_CONTROL)) {
    return true;
  }
  switch (u_charType(cp)) {
    case U_NON_SPACING_MARK:
    case U_COMBINING_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_DECIMAL_DIGIT_NUMBER:
    case U_CONNECTOR_PUNCTUATION:
      return true;
    default:
      return false;
  }
}

// The first pass guesses the size; on overflow ICU returns the length needed, and the second pass
// uses it. For 10 source units the buffer holds 18; a result of 20 triggers one retry with 20.
std::string to_lower(std::string_view utf8) {
  const std::u16string source = utf8_to_utf16(utf8);
  std::u16string lowered(source.size() + 8, u'\0');
  for (;;) {
    // Reset on each pass, since ICU calls do nothing when handed a status that already reports
    // failure.
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        u_strToLower(reinterpret_cast<UChar*>(lowered.data()), static_cast<int32_t>(lowered.size()),
                     reinterpret_cast<const UChar*>(source.data()),
                     static_cast<int32_t>(source.size()), "", &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      lowered.assign(static_cast<size_t>(length), u'\0');
      continue;
    }
    // On any other failure the text comes back unchanged, not lower-cased.
    if (U_FAILURE(status)) return std::string(utf8);
    lowered.resize(static_cast<size_t>(length));
    return utf16_to_utf8(lowered);
  }
}

}  // namespace qelvo::unicode
