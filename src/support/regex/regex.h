// A small regular-expression engine of our own over Unicode code points.
//
// Addresses that web pages ask us to open are checked against a pattern
// before they reach the system's handler. The Linux and Windows builds must
// agree on every answer, and a hostile page may send megabytes of text, so the
// engine parses a deliberately small syntax and searches with a state-set
// simulation whose time is linear in the input and whose stack use does not
// depend on it.
//
// Syntax: literals; "\" before any ASCII punctuation; "." (any code point but
// a line feed); \w \W (Unicode word characters), \d \D (ASCII digits),
// \s \S (Unicode White_Space); \n \r \t \f \v \0 \xHH \uHHHH \u{H..};
// bracket classes with ranges, negation and the escapes above; groups "( )"
// and "(?: )"; alternation "|"; quantifiers * + ? {n} {n,} {n,m} and their
// lazy forms; "^" (text start) and "$" (text end, or before a final line
// feed). Letters match in case. Anything else is rejected at compile time.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "support/result.h"

namespace qelvo {

namespace regex_detail {
struct Program;
}

struct RegexError {
  // Reads like "unsupported regex syntax at offset 3: backreference".
  std::string message;
  // Code-point index into the pattern where the problem was found.
  std::size_t offset = 0;
};

class Regex {
 public:
  static Result<Regex, RegexError> compile(std::string_view pattern);

  // True if the pattern matches anywhere in `utf8` (ill-formed bytes read as
  // U+FFFD). Safe to call from several threads at once.
  bool search(std::string_view utf8) const;

  const std::string& pattern() const { return pattern_; }

 private:
  Regex(std::string pattern, std::shared_ptr<const regex_detail::Program> program);

  std::string pattern_;
  std::shared_ptr<const regex_detail::Program> program_;
};

}  // namespace qelvo
