// Character facts from the system's national-language functions (the Windows
// build). They answer for the Basic Multilingual Plane; the planes above it
// are answered from the few blocks that matter for names and addresses.
#include <windows.h>

#include <array>
#include <utility>

#include "support/unicode/unicode.h"

namespace qelvo::unicode {

namespace {

struct CharTypes {
  WORD ctype1 = 0;
  WORD ctype3 = 0;
};

CharTypes types_of(char32_t c) {
  CharTypes types;
  const wchar_t unit = static_cast<wchar_t>(c);
  GetStringTypeW(CT_CTYPE1, &unit, 1, &types.ctype1);
  GetStringTypeW(CT_CTYPE3, &unit, 1, &types.ctype3);
  return types;
}

bool in_bmp(char32_t c) {
  return c < 0x10000 && (c < 0xD800 || c > 0xDFFF);
}

// The CJK ideograph planes hold letters only (category Lo).
bool is_supplementary_ideograph(char32_t c) {
  return c >= 0x20000 && c <= 0x3FFFF;
}

// Superscript digits carry the digit type too, but they are No, not Nd.
bool is_superscript_digit(char32_t c) {
  return c == 0xB2 || c == 0xB3 || c == 0xB9;
}

bool is_decimal_digit(char32_t c, const CharTypes& types) {
  return (types.ctype1 & C1_DIGIT) != 0 && !is_superscript_digit(c);
}

bool has_digit_in_compatibility_form(char32_t c) {
  const wchar_t unit = static_cast<wchar_t>(c);
  std::array<wchar_t, 32> form{};
  const int length =
      NormalizeString(NormalizationKC, &unit, 1, form.data(), static_cast<int>(form.size()));
  for (int i = 0; i < length; ++i) {
    WORD type = 0;
    GetStringTypeW(CT_CTYPE1, &form[static_cast<size_t>(i)], 1, &type);
    if ((type & C1_DIGIT) != 0) return true;
  }
  return false;
}

// Letter numbers (Nl) are letters to the system; in this plane they are a
// few fixed runs.
bool is_letter_number(char32_t c) {
  constexpr std::array<std::pair<char32_t, char32_t>, 7> kRuns = {{
      {0x16EE, 0x16F0},
      {0x2160, 0x2182},
      {0x2185, 0x2188},
      {0x3007, 0x3007},
      {0x3021, 0x3029},
      {0x3038, 0x303A},
      {0xA6E6, 0xA6EF},
  }};
  for (const auto& [first, last] : kRuns) {
    if (c >= first && c <= last) return true;
  }
  return false;
}

// Connector punctuation (Pc) is a closed list of ten characters.
bool is_connector_punctuation(char32_t c) {
  constexpr std::array<char32_t, 10> kConnectors = {0x005F, 0x203F, 0x2040, 0x2054, 0xFE33,
                                                    0xFE34, 0xFE4D, 0xFE4E, 0xFE4F, 0xFF3F};
  for (char32_t connector : kConnectors) {
    if (c == connector) return true;
  }
  return false;
}

bool is_join_control(char32_t c) {
  return c == 0x200C || c == 0x200D;
}

// Simple lower-case mappings that the system's invariant table may lack
// (title-case digraphs and letters added to Unicode after the table was made).
char16_t lower_exception(char16_t unit) {
  constexpr std::array<std::pair<char16_t, char16_t>, 9> kExceptions = {{
      {0x01C5, 0x01C6},
      {0x01C8, 0x01C9},
      {0x01CB, 0x01CC},
      {0x01F2, 0x01F3},
      {0x03F4, 0x03B8},
      {0x1E9E, 0x00DF},
      {0x2126, 0x03C9},
      {0x212A, 0x006B},
      {0x212B, 0x00E5},
  }};
  for (const auto& [from, to] : kExceptions) {
    if (unit == from) return to;
  }
  return unit;
}

bool is_case_ignorable_mark(char32_t c) {
  return in_bmp(c) && (types_of(c).ctype3 & C3_NONSPACING) != 0;
}

// The final-sigma context: a letter before (marks skipped) and none after.
bool ends_word(const std::u32string& text, size_t at) {
  size_t before = at;
  while (before > 0 && is_case_ignorable_mark(text[before - 1])) --before;
  if (before == 0 || !is_alphabetic(text[before - 1])) return false;
  size_t after = at + 1;
  while (after < text.size() && is_case_ignorable_mark(text[after])) ++after;
  return after == text.size() || !is_alphabetic(text[after]);
}

std::u16string map_lower(const std::u16string& source) {
  if (source.empty()) return source;
  const auto* in = reinterpret_cast<const wchar_t*>(source.data());
  const int in_length = static_cast<int>(source.size());
  const int length = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, in, in_length, nullptr,
                                   0, nullptr, nullptr, 0);
  if (length <= 0) return source;
  std::u16string lowered(static_cast<size_t>(length), u'\0');
  const int written =
      LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, in, in_length,
                    reinterpret_cast<wchar_t*>(lowered.data()), length, nullptr, nullptr, 0);
  if (written <= 0) return source;
  lowered.resize(static_cast<size_t>(written));
  return lowered;
}

}  // namespace

bool is_alphabetic(char32_t c) {
  if (!in_bmp(c)) return is_supplementary_ideograph(c);
  return (types_of(c).ctype1 & C1_ALPHA) != 0;
}

bool is_numeric(char32_t c) {
  if (!in_bmp(c)) return false;
  const CharTypes types = types_of(c);
  if ((types.ctype1 & C1_DIGIT) != 0 || is_letter_number(c)) return true;
  // Other numbers (fractions, circled and parenthesised digits) carry no
  // digit type, but their compatibility form is spelled with digits.
  if ((types.ctype1 & C1_ALPHA) != 0 || (types.ctype3 & C3_SYMBOL) != 0) return false;
  return has_digit_in_compatibility_form(c);
}

bool is_word_character(char32_t c) {
  if (!in_bmp(c)) return is_supplementary_ideograph(c);
  if (is_connector_punctuation(c) || is_join_control(c)) return true;
  const CharTypes types = types_of(c);
  if ((types.ctype1 & C1_ALPHA) != 0 || is_decimal_digit(c, types)) return true;
  // Marks: the system flags non-spacing marks and vowel signs; symbols that
  // it also calls non-spacing are not marks.
  return (types.ctype3 & (C3_NONSPACING | C3_VOWELMARK)) != 0 && (types.ctype3 & C3_SYMBOL) == 0;
}

std::string to_lower(std::string_view utf8) {
  // Two mappings depend on more than the one character, and the system's
  // simple table knows neither: U+0130 becomes two characters, and a capital
  // sigma at the end of a word becomes the final sigma.
  const std::u32string text = utf8_to_utf32(utf8);
  std::u16string prepared;
  prepared.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (c == 0x0130) {
      prepared += u"i\u0307";
    } else if (c == 0x03A3 && ends_word(text, i)) {
      prepared.push_back(0x03C2);
    } else {
      prepared += utf8_to_utf16(utf32_to_utf8(std::u32string_view(&text[i], 1)));
    }
  }
  std::u16string lowered = map_lower(prepared);
  for (char16_t& unit : lowered) unit = lower_exception(unit);
  return utf16_to_utf8(lowered);
}

}  // namespace qelvo::unicode
