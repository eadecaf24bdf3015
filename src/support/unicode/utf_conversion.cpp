// Platform-neutral UTF conversions; only character facts differ per platform.
#include "support/unicode/unicode.h"

namespace qelvo::unicode {

namespace {

bool is_surrogate(char32_t c) {
  return c >= 0xD800 && c <= 0xDFFF;
}

// Decodes one code point at `i`, advancing past it. Follows the "maximal
// subpart" practice: a broken sequence yields one U+FFFD for the longest
// prefix that could have started a valid sequence.
char32_t next_utf8(std::string_view s, size_t& i) {
  // Read as unsigned, since a plain char may be signed and bytes above 0x7F would then compare as
  // negative in the range tests.
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i++);
  if (lead < 0x80) return lead;

  int extra = 0;
  char32_t cp = 0;
  // The bounds narrow for the second byte only: after E0 it starts at A0 and after F0 at 90, which
  // rules out overlong forms; after ED it stops at 9F, which rules out surrogates; after F4 it
  // stops at 8F, which keeps the result within U+10FFFF.
  unsigned char lo = 0x80, hi = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2;
    cp = lead & 0x0F;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3;
    cp = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    return kReplacementCharacter;
  }
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size()) return kReplacementCharacter;
    const unsigned char b = byte(i);
    // The offending byte is not consumed, so the next call reads it as a lead: E2 82 41 gives one
    // U+FFFD and then "A".
    if (b < lo || b > hi) return kReplacementCharacter;
    lo = 0x80;
    hi = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
    ++i;
  }
  return cp;
}

}  // namespace

void append_utf8(std::string& out, char32_t c) {
  // Surrogates and values past U+10FFFF have no UTF-8 form, so replacing them first keeps the
  // output well formed whatever the caller passes.
  if (is_surrogate(c) || c > 0x10FFFF) c = kReplacementCharacter;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::u32string utf8_to_utf32(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) out += next_utf8(utf8, i);
  return out;
}

std::string utf32_to_utf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) append_utf8(out, c);
  return out;
}

std::u16string utf8_to_utf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const char32_t c = next_utf8(utf8, i);
    // next_utf8 yields neither surrogates nor values past U+10FFFF, so one unit or one pair is
    // enough. U+1F600 leaves 0xF600 after the subtraction, whose upper bits 0x3D and lower bits
    // 0x200 give D83D DE00.
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::string utf16_to_utf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    const char32_t unit = utf16[i];
    // The length test comes before the look at the next unit, so a high surrogate at the end of
    // the text counts as lone.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
      // The low half is already part of the pair and would otherwise come out again as U+FFFD.
      ++i;
    } else {
      append_utf8(out, unit);  // a lone surrogate becomes U+FFFD here
    }
  }
  return out;
}

}  // namespace qelvo::unicode
