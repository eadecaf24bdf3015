// Domain names to ASCII against ICU's UTS #46 (ICU 72, Unicode 15.0), an
// independent implementation over the same table. ICU predates the later
// table corrections, so they are laid over its input first (the same list the
// table generator reads); where ICU predates a later processing rule, the
// difference is named below.
#include <unicode/uidna.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "hard_labels.h"
#include "support/unicode/unicode.h"
#include "support/url/idna.h"

namespace qelvo::url {
namespace {

struct IdnaCloser {
  void operator()(UIDNA* idna) const { uidna_close(idna); }
};

// ICU always reports these; the web's conversion leaves them out.
constexpr uint32_t kIgnoredErrors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                    UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                    UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

// Code point → what the corrections make of it (empty: ignored).
using Corrections = std::map<char32_t, std::u32string>;

Corrections read_corrections() {
  Corrections corrections;
  std::ifstream in(QELVO_IDNA_CORRECTIONS);
  std::string line;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    unsigned first = 0, last = 0, target_first = 0, target_last = 0;
    char status[16] = {};
    if (std::sscanf(line.c_str(), "%X..%X ; %15s ; %X..%X", &first, &last, status, &target_first,
                    &target_last) == 5 ||
        std::sscanf(line.c_str(), "%X ; %15s ; %X", &first, status, &target_first) == 3) {
      if (last == 0) last = first;
      for (unsigned c = first; c <= last; ++c)
        corrections[c] = std::u32string(1, target_first + c - first);
    } else if (std::sscanf(line.c_str(), "%X..%X ; %15s", &first, &last, status) == 3 ||
               std::sscanf(line.c_str(), "%X ; %15s", &first, status) == 2) {
      if (last == 0) last = first;
      for (unsigned c = first; c <= last; ++c) corrections[c] = U"";
    }
  }
  return corrections;
}

const Corrections& corrections() {
  static const Corrections list = read_corrections();
  return list;
}

std::string corrected(const std::string& utf8) {
  std::u32string out;
  for (const char32_t c : unicode::utf8_to_utf32(utf8)) {
    const auto found = corrections().find(c);
    if (found == corrections().end()) {
      out.push_back(c);
    } else {
      out += found->second;
    }
  }
  return unicode::utf32_to_utf8(out);
}

std::string icu_to_ascii(const std::string& utf8) {
  static const std::unique_ptr<UIDNA, IdnaCloser> idna = [] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* opened =
        uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                            UIDNA_NONTRANSITIONAL_TO_UNICODE,
                        &status);
    return std::unique_ptr<UIDNA, IdnaCloser>(U_SUCCESS(status) ? opened : nullptr);
  }();
  const std::string input = corrected(utf8);
  std::string out(input.size() * 4 + 64, '\0');
  UErrorCode status = U_ZERO_ERROR;
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  const int32_t length =
      uidna_nameToASCII_UTF8(idna.get(), input.data(), static_cast<int32_t>(input.size()),
                             out.data(), static_cast<int32_t>(out.size()), &info, &status);
  if (U_FAILURE(status) || (info.errors & ~kIgnoredErrors) != 0) return "(fails)";
  out.resize(static_cast<size_t>(length));
  return out;
}

std::string our_ascii(const std::string& utf8) {
  return domain_to_ascii(utf8).value_or("(fails)");
}

TEST(IcuAgreement, CorrectionsAreRead) {
  EXPECT_EQ(corrections().size(), 54u);
  EXPECT_EQ(corrections().at(0x1E9E), U"\u00DF");
  EXPECT_EQ(corrections().at(0x10C5), U"\u2D25");
  EXPECT_EQ(corrections().at(0x206F), U"");
}

// Every code point in a few surroundings: a label of its own, first in a
// label (a mark may not start one), after a Hebrew letter (its bidi class),
// before a non-joiner and a joining letter (its joining type), and between a
// letter and a joiner (a virama or not).
TEST(IcuAgreement, EveryCodePointInContext) {
  const std::pair<const char*, const char*> surroundings[] = {
      {"", ".example"},     {"x", ".example"},    {"\u05D0", ""},
      {"", "\u200C\u0628"}, {"\u0915", "\u200D"},
  };
  for (const auto& [before, after] : surroundings) {
    size_t differences = 0;
    for (char32_t c = 0; c < 0x110000; ++c) {
      if (c >= 0xD800 && c < 0xE000) continue;
      std::string name = before;
      unicode::append_utf8(name, c);
      name += after;
      const std::string ours = our_ascii(name);
      const std::string icu = icu_to_ascii(name);
      if (ours != icu && ++differences <= 50) {
        char cp[16];
        std::snprintf(cp, sizeof cp, "U+%04X", static_cast<unsigned>(c));
        ADD_FAILURE() << cp << " in \"" << before << "_" << after << "\": ours " << ours << ", ICU "
                      << icu;
      }
    }
  }
}

TEST(IcuAgreement, HardLabels) {
  // ICU 72 predates the rule that a decoded label must not start with "xn--".
  const std::map<std::string, std::string> icu_is_older = {
      {"xn--xn---yna.\u00DF", "xn--xn---yna.xn--zca"},
  };
  for (const auto& label : qelvo::testing::kHardLabels) {
    SCOPED_TRACE(label.input);
    const auto older = icu_is_older.find(label.input);
    if (older != icu_is_older.end()) {
      EXPECT_EQ(icu_to_ascii(label.input), older->second);
      EXPECT_EQ(our_ascii(label.input), "(fails)");
      continue;
    }
    EXPECT_EQ(our_ascii(label.input), icu_to_ascii(label.input));
  }
}

}  // namespace
}  // namespace qelvo::url
