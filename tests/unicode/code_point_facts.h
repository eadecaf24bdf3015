// The answers of one edition for every code point, written as runs of code
// points that answer alike, so that two editions can be compared through a
// file: the Linux tests write it, the Windows tests (under Wine) read it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qelvo::testing {

inline constexpr char32_t kCodePointEnd = 0x110000;

// What the program answers for one code point on its own.
struct CodePointAnswer {
  uint8_t facts = 0;     // 1 alphabetic, 2 numeric, 4 word character
  std::u32string lower;  // to_lower of the code point alone

  bool operator==(const CodePointAnswer&) const = default;
};

CodePointAnswer answer_for(char32_t c);

// One line per run: "first last facts lower", lower being "d" and the
// distance every code point of the run moves, or "s" and the hex code
// points that each one becomes.
std::string write_answers();

struct Difference {
  char32_t c;
  std::string expected;
  std::string actual;
};

// Compares this edition with the text of write_answers from another one.
// Empty text or a malformed line is one difference at U+110000.
std::vector<Difference> compare_answers(const std::string& other);

}  // namespace qelvo::testing
