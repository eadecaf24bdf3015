// The host each code point makes in a label of its own ("x<c>.example"),
// written as runs of code points that answer alike, so that two editions can
// be compared through a file: the Linux tests write it, the Windows tests
// (under Wine) read it.
#pragma once

#include <string>
#include <vector>

namespace qelvo::testing {

// The serialized host, or "!" and the error code.
std::string host_answer(char32_t c);

// One line per run: "first last answer", code points in hex.
std::string write_host_answers();

struct HostDifference {
  char32_t c;
  std::string expected;
  std::string actual;
};

// Compares this edition with the text of write_host_answers from another
// one. A malformed or missing line is one difference at U+110000.
std::vector<HostDifference> compare_host_answers(const std::string& other);

}  // namespace qelvo::testing
