// The Unicode facts the program needs, as tables generated from the Unicode
// Character Database by tools/unicode_tables.py (unicode_tables.cpp). Both
// editions answer from these tables, never from ICU or the system, so every
// build gives the same answer for the same text.
#pragma once

#include <cstdint>
#include <span>

namespace qelvo::unicode::tables {

// The Unicode version the tables were built from, e.g. "15.0.0".
extern const char kUnicodeVersion[];

// Bits of facts_of().
enum Fact : uint8_t {
  kAlphabetic = 1,
  kNumeric = 2,  // General_Category Nd, Nl or No
  kWord = 4,     // Alphabetic, Mark, Nd, Pc or Join_Control
  kCased = 8,
  kCaseIgnorable = 16,
};

// The Fact bits of one code point (0 past U+10FFFF).
uint8_t facts_of(char32_t c);

// Code points first, first + stride, … (count of them) lower-case to
// themselves plus delta. Sorted by first; runs do not overlap.
struct LowerRun {
  char32_t first;
  int32_t delta;
  uint16_t count;
  uint8_t stride;
};
std::span<const LowerRun> lower_runs();

// Lower-case mappings to more than one character, or that differ from the
// simple mapping, without condition. Sorted by code point.
inline constexpr int kMaxFullLowerLength = 3;
struct FullLowerMapping {
  char32_t c;
  uint8_t length;
  char32_t mapping[kMaxFullLowerLength];
};
std::span<const FullLowerMapping> full_lower_mappings();

// The capital sigma and the small letter it becomes at the end of a word.
struct FinalSigma {
  char32_t capital;
  char32_t final_form;
};
extern const FinalSigma kFinalSigma;

}  // namespace qelvo::unicode::tables
