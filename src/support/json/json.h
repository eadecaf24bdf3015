// JSON values and the texts the page bridge reports about them.
//
// Pages talk to the shell in JSON, and a page that sends something malformed
// gets back one fixed-form sentence naming what was wrong and where:
// "{what} at line L column C" when the fault was met while reading a text,
// "{what}" alone when it was met in a value that had no text behind it. The
// wording and positions follow the strict, typed, streaming reading that the
// web application was written against, so that it sees the same sentences
// whichever shell it runs in.
//
// Parsing with positions lives in document.h, typed reading in reader.h.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qelvo::json {

// Objects keep their members in the order they were written: replies are
// echoed back to pages member for member.
using Value = nlohmann::ordered_json;

struct Position {
  std::size_t line = 0;    // 1-based
  std::size_t column = 0;  // bytes from the line start through the last byte read; 0 if none
  friend bool operator==(const Position&, const Position&) = default;
};

struct Error {
  std::string what;
  std::optional<Position> at;

  // "{what} at line L column C", or just "{what}" without a position.
  std::string text() const;

  friend bool operator==(const Error&, const Error&) = default;
};

// Compact JSON text (no blank space). Never fails: ill-formed UTF-8 in strings
// becomes U+FFFD, and NaN or infinite numbers, which JSON cannot express,
// become null.
std::string to_string(const Value& value);

// A JSON string literal for `text`, quotes included, always valid UTF-8 and
// safe to paste into a script (U+2028 and U+2029 are escaped).
std::string quote(std::string_view text);

}  // namespace qelvo::json
