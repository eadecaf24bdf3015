// Byte-level helpers shared by the JSON parser, writer and reader. Internal to
// the json library: nothing outside src/support/json includes this.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qelvo::json::detail {

// One step through UTF-8 text. An ill-formed sequence yields `valid == false`
// and the length of its maximal subpart, so that callers replacing it with
// U+FFFD replace each maximal subpart once.
struct Utf8Step {
  char32_t code_point = 0;
  std::size_t length = 1;
  bool valid = false;
};
Utf8Step decode_utf8(std::string_view text, std::size_t at);

bool is_valid_utf8(std::string_view text);

// A JSON string literal (quotes included). Ill-formed UTF-8 becomes U+FFFD, so
// the result is always valid UTF-8.
void append_string_literal(std::string& out, std::string_view text);

// Shortest text that reads back as the same double, in the layout error texts
// use: "1.0", "0.001", "1e16", "1.5e-7".
std::string format_float(double value);

// A text in quotes with the escapes a debug print of a string shows: \" \\ \n
// \r \t \0 and \u{..} for characters that do not print.
std::string debug_quote(std::string_view text);

}  // namespace qelvo::json::detail
