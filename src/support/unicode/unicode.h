// Unicode character facts and text conversions.
//
// The core needs a handful of Unicode answers (letter and digit tests for
// window labels, the word-character class of the open pattern, full
// lower-casing) and the UTF-8/UTF-16 conversions at the platform edges. Every
// edition answers them from the same tables, generated from the Unicode
// Character Database (unicode_tables.h), so the answers never depend on the
// ICU or Windows version at hand.
#pragma once

#include <string>
#include <string_view>

namespace qelvo::unicode {

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

// Unicode Alphabetic property.
bool is_alphabetic(char32_t c);

// General categories Nd, Nl and No.
bool is_numeric(char32_t c);

// The word class of Unicode regular expressions: Alphabetic, Mark,
// Decimal_Number, Connector_Punctuation or Join_Control.
bool is_word_character(char32_t c);

// Full, locale-neutral lower-casing: one character may become several
// ("İ" → "i̇"), and a word-final capital sigma becomes "ς".
std::string to_lower(std::string_view utf8);

// Conversions. Ill-formed input never fails: each maximal ill-formed
// subsequence, and each unpaired surrogate, becomes U+FFFD.
std::u32string utf8_to_utf32(std::string_view utf8);
std::string utf32_to_utf8(std::u32string_view text);
std::u16string utf8_to_utf16(std::string_view utf8);
std::string utf16_to_utf8(std::u16string_view utf16);

// Appends one code point (U+FFFD for surrogates and values past U+10FFFF).
void append_utf8(std::string& out, char32_t c);

}  // namespace qelvo::unicode
