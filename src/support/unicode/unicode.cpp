// Character facts and lower-casing from the generated Unicode tables, the
// same on every edition.
#include <algorithm>

#include "support/unicode/unicode.h"
#include "support/unicode/unicode_tables.h"

namespace qelvo::unicode {

namespace {

bool has(char32_t c, tables::Fact fact) {
  return (tables::facts_of(c) & fact) != 0;
}

// Maps one code point to one. Beyond ASCII it searches runs sorted by first code point, where a
// run covers `count` code points spaced `stride` apart. With first 0x100, stride 2 and count 3,
// 0x102 matches, 0x101 fails the remainder test and 0x106 gives index 3, past the end.
char32_t simple_lower(char32_t c) {
  if (c < 0x80) return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
  const auto runs = tables::lower_runs();
  // The last run that starts at or before c.
  auto it = std::upper_bound(
      runs.begin(), runs.end(), c,
      [](char32_t value, const tables::LowerRun& run) { return value < run.first; });
  // c lies before the first run (or there are none), so std::prev would step out of the table.
  if (it == runs.begin()) return c;
  const tables::LowerRun& run = *std::prev(it);
  const char32_t offset = c - run.first;
  if (offset % run.stride != 0 || offset / run.stride >= run.count) return c;
  // Signed arithmetic, because a lower-case form may have a smaller code point than its capital.
  return static_cast<char32_t>(static_cast<int32_t>(c) + run.delta);
}

// Binary search, so the table must be sorted by `c`; null means the character has no
// multi-character mapping.
const tables::FullLowerMapping* full_lower(char32_t c) {
  const auto mappings = tables::full_lower_mappings();
  auto it = std::lower_bound(
      mappings.begin(), mappings.end(), c,
      [](const tables::FullLowerMapping& mapping, char32_t value) { return mapping.c < value; });
  return it != mappings.end() && it->c == c ? &*it : nullptr;
}

// The Final_Sigma condition: a cased letter before (case-ignorable
// characters between are skipped) and none after.
bool ends_word(const std::u32string& text, size_t at) {
  // `at` is the sigma itself, and both scans start beside it. In "ΟΔΟΣ" the sigma at 3 has a cased
  // letter before it and the end after it, so the result is true; a lone "Σ" gives false.
  size_t before = at;
  while (before > 0 && has(text[before - 1], tables::kCaseIgnorable)) --before;
  if (before == 0 || !has(text[before - 1], tables::kCased)) return false;
  size_t after = at + 1;
  while (after < text.size() && has(text[after], tables::kCaseIgnorable)) ++after;
  return after == text.size() || !has(text[after], tables::kCased);
}

}  // namespace

bool is_alphabetic(char32_t c) {
  return has(c, tables::kAlphabetic);
}

bool is_numeric(char32_t c) {
  return has(c, tables::kNumeric);
}

bool is_word_character(char32_t c) {
  return has(c, tables::kWord);
}

// Decodes to UTF-32 first, so that ends_word can look both ways by index; it reads the original
// text, not the lowered output.
std::string to_lower(std::string_view utf8) {
  const std::u32string text = utf8_to_utf32(utf8);
  std::string out;
  // Only a first guess: a mapping may need more bytes than its source, and the string then grows.
  out.reserve(utf8.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (c < 0x80) {
      out.push_back(static_cast<char>(simple_lower(c)));
    } else if (const auto* full = full_lower(c)) {
      for (uint8_t k = 0; k < full->length; ++k) append_utf8(out, full->mapping[k]);
    } else if (c == tables::kFinalSigma.capital && ends_word(text, i)) {
      append_utf8(out, tables::kFinalSigma.final_form);
    } else {
      append_utf8(out, simple_lower(c));
    }
  }
  return out;
}

}  // namespace qelvo::unicode
