// The compiled form of a pattern: a Thompson-style instruction list run by a
// state-set simulation.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "support/regex/regex_syntax.h"

namespace qelvo::regex_detail {

struct Instruction {
  enum class Op : std::uint8_t {
    kChar,           // consumes `ch`
    kAnyButNewline,  // consumes any code point but U+000A
    kClass,          // consumes a member of classes[x]
    kSplit,          // continues at x and at y (x preferred)
    kJump,           // continues at x
    kTextStart,
    kTextEnd,  // at the end, or before a final line feed
    kMatch,
  };

  Op op = Op::kMatch;
  char32_t ch = 0;
  std::uint32_t x = 0;
  std::uint32_t y = 0;
};

struct Program {
  std::vector<Instruction> code;  // starts at 0
  std::vector<CharClass> classes;
  // Every match must begin at position 0, so the search never restarts later.
  bool anchored_at_start = false;
};

Result<Program, RegexError> compile_program(Syntax syntax);

bool search_program(const Program& program, std::u32string_view text);

}  // namespace qelvo::regex_detail
