// The parsed form of a pattern, shared by the parser and the compiler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/regex/regex.h"

namespace qelvo::regex_detail {

// Patterns are written by us, but a runaway repetition such as
// "(a{1000}){1000}" must still fail cleanly rather than eat memory.
inline constexpr int kMaxRepeatCount = 1000;
inline constexpr int kMaxGroupNesting = 100;
inline constexpr std::size_t kMaxInstructions = 50000;

enum class ClassEscape : std::uint8_t { kWord, kNotWord, kDigit, kNotDigit, kSpace, kNotSpace };

bool matches_class_escape(ClassEscape escape, char32_t c);

struct CharClass {
  std::vector<std::pair<char32_t, char32_t>> ranges;  // inclusive
  std::vector<ClassEscape> escapes;
  bool negated = false;

  bool matches(char32_t c) const;
};

inline constexpr int kUnbounded = -1;

struct Node {
  enum class Kind {
    kEmpty,
    kLiteral,
    kAnyButNewline,
    kClass,
    kTextStart,
    kTextEnd,
    kConcat,
    kAlternate,
    kRepeat,
  };

  Kind kind = Kind::kEmpty;
  char32_t literal = 0;
  std::size_t class_index = 0;  // into Syntax::classes
  std::vector<Node> children;
  int min = 0;
  int max = 0;  // kUnbounded for no upper limit
  bool greedy = true;
};

struct Syntax {
  Node root;
  std::vector<CharClass> classes;
};

Result<Syntax, RegexError> parse_pattern(std::u32string_view pattern);

inline RegexError unsupported_syntax(std::size_t offset, std::string_view what) {
  return {"unsupported regex syntax at offset " + std::to_string(offset) + ": " + std::string(what),
          offset};
}

inline RegexError invalid_syntax(std::size_t offset, std::string_view what) {
  return {"invalid regex at offset " + std::to_string(offset) + ": " + std::string(what), offset};
}

}  // namespace qelvo::regex_detail
