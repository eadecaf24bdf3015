/*
 * Checks a label one decoded character at a time and stops at the first one refused; an empty
 * label passes.
 */
#include "shell/label.h"

#include "support/unicode/unicode.h"

namespace qelvo::shell {

bool is_valid_label(std::string_view label) {
  for (char32_t c : unicode::utf8_to_utf32(label)) {
    const bool allowed = c == U'-' || c == U'/' || c == U':' || c == U'_' ||
                         unicode::is_alphabetic(c) || unicode::is_numeric(c);
    if (!allowed) return false;
  }
  return true;
}

}  // namespace qelvo::shell
