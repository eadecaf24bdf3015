/*
 * Writes the program's character facts and lower-casing as text, and checks such a text against
 * the program's present answers. Writing merges neighbours with equal facts and an equal
 * lower-case key into one run; comparing expands each run and computes every code point afresh.
 * Both sides build the key with lower_key, so a change to its format makes texts written earlier
 * differ.
 */
#include "code_point_facts.h"

#include <cinttypes>
#include <cstdio>
#include <sstream>

#include "support/unicode/unicode.h"

namespace qelvo::testing {

namespace {

// A distance lets a whole alphabet share one run: A to Z all give "d32", and a character that does
// not change gives "d0". Any result that is not exactly one code point is spelt out, as in
// "s69,307" for U+0130.
std::string lower_key(char32_t c, const std::u32string& lower) {
  if (lower.size() == 1) {
    return "d" + std::to_string(static_cast<int64_t>(lower[0]) - static_cast<int64_t>(c));
  }
  std::string key = "s";
  for (size_t i = 0; i < lower.size(); ++i) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%s%X", i == 0 ? "" : ",", static_cast<unsigned>(lower[i]));
    key += hex;
  }
  return key;
}

std::string describe(char32_t c, const CodePointAnswer& answer) {
  char facts[8];
  std::snprintf(facts, sizeof facts, "%u", answer.facts);
  return std::string("facts ") + facts + " lower " + lower_key(c, answer.lower);
}

std::string hex(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

}  // namespace

CodePointAnswer answer_for(char32_t c) {
  CodePointAnswer answer;
  answer.facts =
      static_cast<uint8_t>((unicode::is_alphabetic(c) ? 1 : 0) | (unicode::is_numeric(c) ? 2 : 0) |
                           (unicode::is_word_character(c) ? 4 : 0));
  std::string utf8;
  unicode::append_utf8(utf8, c);
  answer.lower = unicode::utf8_to_utf32(unicode::to_lower(utf8));
  return answer;
}

std::string write_answers() {
  std::string out;
  char32_t first = 0;
  uint8_t run_facts = 0;
  std::string run_key;
  const auto flush = [&](char32_t last) {
    char line[48];
    std::snprintf(line, sizeof line, "%X %X %u ", static_cast<unsigned>(first),
                  static_cast<unsigned>(last), run_facts);
    out += line + run_key + "\n";
  };
  for (char32_t c = 0; c < kCodePointEnd; ++c) {
    const CodePointAnswer answer = answer_for(c);
    std::string key = lower_key(c, answer.lower);
    // "s" runs hold one mapping for all their code points.
    if (c > 0 && (answer.facts != run_facts || key != run_key)) {
      // c already belongs to the next run, so the open one ends just before it.
      flush(c - 1);
      first = c;
    }
    run_facts = answer.facts;
    run_key = std::move(key);
  }
  // The last run has no successor to close it.
  flush(kCodePointEnd - 1);
  return out;
}

std::vector<Difference> compare_answers(const std::string& other) {
  std::vector<Difference> differences;
  std::istringstream in(other);
  std::string line;
  char32_t next = 0;
  while (std::getline(in, line)) {
    unsigned first = 0, last = 0, facts = 0;
    char key[64] = {};
    // Each run must start where the one before ended, which rules out gaps and overlaps. After a
    // bad line the position is lost, so comparing stops there. The width 63 leaves room in key for
    // the terminator.
    if (std::sscanf(line.c_str(), "%X %X %u %63s", &first, &last, &facts, key) != 4 ||
        first != next || last < first || last >= kCodePointEnd) {
      differences.push_back({kCodePointEnd, "a run from " + hex(next), "line: " + line});
      return differences;
    }
    for (char32_t c = first; c <= last; ++c) {
      const CodePointAnswer actual = answer_for(c);
      const std::string expected_text =
          std::string("facts ") + std::to_string(facts) + " lower " + key;
      const std::string actual_text = describe(c, actual);
      if (expected_text != actual_text) differences.push_back({c, expected_text, actual_text});
    }
    next = last + 1;
  }
  // Catches text that is empty or cut off between two lines, where each line read was fine by
  // itself.
  if (next != kCodePointEnd) {
    differences.push_back({kCodePointEnd, "runs up to U+10FFFF", "runs end before " + hex(next)});
  }
  return differences;
}

}  // namespace qelvo::testing
