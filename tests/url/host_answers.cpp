/*
 * Boils the host parser's answers for all code points down to text that another edition can check
 * itself against. The writer folds neighbours with equal answers into runs; the reader recomputes
 * the answers run by run and records where they differ. Both sides go through host_answer, so
 * changing the name it builds makes texts written earlier stale.
 */
#include "host_answers.h"

#include <cstdio>
#include <sstream>

#include "support/unicode/unicode.h"
#include "support/url/url.h"

namespace qelvo::testing {

namespace {

constexpr char32_t kEnd = 0x110000;

std::string hex(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

}  // namespace

std::string host_answer(char32_t c) {
  // The x in front keeps a combining mark from starting the label, which would be refused for that
  // alone.
  std::string input = "x";
  unicode::append_utf8(input, c);
  input += ".example";
  const auto host = url::parse_host(input);
  if (!host) return "!" + std::to_string(static_cast<int>(host.error().code));
  return host->serialize();
}

std::string write_host_answers() {
  std::string out;
  char32_t first = 0;
  std::string answer = host_answer(0);
  // Goes one step past the last code point: a run is written only once the next begins, so kEnd
  // flushes the final one.
  for (char32_t c = 1; c <= kEnd; ++c) {
    std::string next = c < kEnd ? host_answer(c) : std::string();
    if (c < kEnd && next == answer) continue;
    char range[32];
    std::snprintf(range, sizeof range, "%X %X ", static_cast<unsigned>(first),
                  static_cast<unsigned>(c - 1));
    out += range + answer + "\n";
    first = c;
    answer = std::move(next);
  }
  return out;
}

std::vector<HostDifference> compare_host_answers(const std::string& other) {
  std::vector<HostDifference> differences;
  std::istringstream in(other);
  std::string line;
  char32_t next = 0;
  while (std::getline(in, line)) {
    unsigned first = 0, last = 0;
    int consumed = 0;
    // Runs must join without gap or overlap, so comparing stops at the first that does not.
    if (std::sscanf(line.c_str(), "%X %X %n", &first, &last, &consumed) != 2 || consumed == 0 ||
        first != next || last < first || last >= kEnd) {
      differences.push_back({kEnd, "a run from " + hex(next), "line: " + line});
      return differences;
    }
    const std::string expected = line.substr(static_cast<size_t>(consumed));
    for (char32_t c = first; c <= last; ++c) {
      std::string actual = host_answer(c);
      if (actual != expected) differences.push_back({c, expected, std::move(actual)});
    }
    next = last + 1;
  }
  if (next != kEnd)
    differences.push_back({kEnd, "runs up to U+10FFFF", "runs end before " + hex(next)});
  return differences;
}

}  // namespace qelvo::testing
