/*
 * Builds a searchable program in two steps that can each fail, parsing and then lowering, and
 * passes on the first error. Patterns and searched texts are both converted to code points first,
 * so error offsets count code points, not bytes.
 */
#include "support/regex/regex.h"

#include "support/regex/regex_program.h"
#include "support/unicode/unicode.h"

namespace qelvo {

Regex::Regex(std::string pattern, std::shared_ptr<const regex_detail::Program> program)
    : pattern_(std::move(pattern)), program_(std::move(program)) {}

Result<Regex, RegexError> Regex::compile(std::string_view pattern) {
  auto syntax = regex_detail::parse_pattern(unicode::utf8_to_utf32(pattern));
  if (!syntax) return fail(syntax.take_error());
  auto program = regex_detail::compile_program(std::move(syntax).value());
  if (!program) return fail(program.take_error());
  // Copies of a Regex share this one immutable program.
  return Regex(std::string(pattern),
               std::make_shared<const regex_detail::Program>(std::move(program).value()));
}

bool Regex::search(std::string_view utf8) const {
  return regex_detail::search_program(*program_, unicode::utf8_to_utf32(utf8));
}

}  // namespace qelvo
