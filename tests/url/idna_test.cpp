// Domain names to ASCII: the hard labels, Punycode, NFC against Unicode's
// own conformance data, and (under Wine) every code point as the Linux
// edition answers it. Both editions run these.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hard_labels.h"
#include "host_answers.h"
#include "support/unicode/unicode.h"
#include "support/url/idna_tables.h"
#include "support/url/nfc.h"
#include "support/url/punycode.h"
#include "support/url/url.h"

namespace qelvo::url {
namespace {

std::string code_points(std::u32string_view text) {
  std::string out;
  for (const char32_t c : text) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%s%04X", out.empty() ? "" : " ", static_cast<unsigned>(c));
    out += hex;
  }
  return out;
}

TEST(DomainToAscii, HardLabels) {
  for (const auto& label : qelvo::testing::kHardLabels) {
    SCOPED_TRACE(label.input);
    const auto host = parse_host(label.input);
    if (label.host == nullptr) {
      EXPECT_FALSE(host.ok()) << "parsed as " << host->serialize();
    } else {
      ASSERT_TRUE(host.ok()) << host.error().text();
      EXPECT_EQ(host->serialize(), label.host);
    }
  }
}

// Names are not held to DNS lengths on the web: a label of 63 octets and one
// of 64 both pass, whether ASCII from the start or once encoded.
TEST(DomainToAscii, LabelsPastTheDnsLengthPass) {
  for (const size_t octets : {63u, 64u}) {
    const std::string ascii(octets, 'a');
    const auto plain = parse_host(ascii + ".example");
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(plain->serialize(), ascii + ".example");

    // "xn--" + the a's + "-" + 3 digits for one ß (the delta fits in 3
    // digits at these lengths).
    const std::string international = std::string(octets - 8, 'a') + "\u00DF";
    const auto encoded = parse_host(international + ".example");
    ASSERT_TRUE(encoded.ok()) << encoded.error().text();
    const std::string_view name = encoded->name();
    EXPECT_EQ(name.substr(name.find('.')), ".example");
    EXPECT_EQ(name.find('.'), octets) << name;
    EXPECT_TRUE(name.starts_with("xn--" + std::string(octets - 8, 'a') + "-")) << name;
  }
}

TEST(Punycode, EncodesAndDecodesKnownLabels) {
  // From the web platform's conformance data.
  const std::pair<std::u32string, std::string> cases[] = {
      {U"\u00DF", "zca"},
      {U"b\u00FCcher", "bcher-kva"},
      {U"fa\u00DF", "fa-hia"},
      {U"\u2665", "g6h"},
      {U"\u0DC1\u0DCA\u200D\u0DBB\u0DD3", "10cl1a0b660p"},
      {U"x01234567890123456789012345678901234567890123456789012345678901\u2020",
       "x01234567890123456789012345678901234567890123456789012345678901-6963b"},
      {U"\U0001F4A9", "ls8h"},  // beyond the first plane
  };
  for (const auto& [text, ascii] : cases) {
    SCOPED_TRACE(ascii);
    EXPECT_EQ(detail::punycode_encode(text).value_or("(failed)"), ascii);
    const auto decoded = detail::punycode_decode(ascii);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(code_points(*decoded), code_points(text));
  }
}

TEST(Punycode, RefusesBrokenInput) {
  const char* cases[] = {
      "zz",                    // a number cut short
      "!a",                    // not a digit
      "99999999999999999999",  // overflows
      "b\xC3\xBC-kva",         // non-ASCII before the delimiter
  };
  for (const char* ascii : cases) {
    SCOPED_TRACE(ascii);
    EXPECT_FALSE(detail::punycode_decode(ascii).has_value());
  }
  // "a" decodes, to U+0080: refusing it is the label checks' job.
  EXPECT_EQ(detail::punycode_decode("a"), std::u32string(1, U'\u0080'));
}

// Unicode's NormalizationTest.txt, decompressed at build time from the
// pinned package: every listed case, and every other code point unchanged.
TEST(Nfc, MatchesUnicodeConformanceData) {
  std::ifstream in(QELVO_NORMALIZATION_TEST);
  ASSERT_TRUE(in) << QELVO_NORMALIZATION_TEST;
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, std::string("# NormalizationTest-") + idna_tables::kUnicodeVersion + ".txt");

  std::vector<bool> listed(0x110000, false);
  bool part_one = false;
  size_t cases = 0;
  while (std::getline(in, line)) {
    if (line.starts_with("@Part")) part_one = line.starts_with("@Part1");
    if (line.empty() || line[0] == '#' || line[0] == '@') continue;
    std::vector<std::u32string> columns;
    std::istringstream fields(line);
    std::string field;
    for (int i = 0; i < 5 && std::getline(fields, field, ';'); ++i) {
      std::u32string text;
      std::istringstream hex(field);
      unsigned c = 0;
      while (hex >> std::hex >> c) text.push_back(static_cast<char32_t>(c));
      columns.push_back(text);
    }
    ASSERT_EQ(columns.size(), 5u) << line;
    if (part_one) listed[columns[0][0]] = true;
    // NFC(c1) = NFC(c2) = NFC(c3) = c2, and NFC(c4) = NFC(c5) = c4.
    for (int i : {0, 1, 2}) {
      EXPECT_EQ(code_points(detail::to_nfc(columns[i])), code_points(columns[1])) << line;
    }
    for (int i : {3, 4}) {
      EXPECT_EQ(code_points(detail::to_nfc(columns[i])), code_points(columns[3])) << line;
    }
    EXPECT_EQ(detail::is_nfc(columns[0]), columns[0] == columns[1]) << line;
    ++cases;
  }
  EXPECT_GT(cases, 10000u);
  for (char32_t c = 0; c < 0x110000; ++c) {
    if (listed[c] || (c >= 0xD800 && c < 0xE000)) continue;
    const std::u32string one(1, c);
    ASSERT_EQ(detail::to_nfc(one), one) << code_points(one);
  }
}

#ifdef QELVO_HOST_ANSWERS_WRITE
// The Linux edition writes the host of every code point, for the Windows
// edition to compare with.
TEST(EditionsAgree, WriteEveryHostAnswer) {
  const std::string answers = qelvo::testing::write_host_answers();
  std::ofstream(QELVO_HOST_ANSWERS_WRITE, std::ios::binary) << answers;
  EXPECT_TRUE(qelvo::testing::compare_host_answers(answers).empty());
}
#endif

#ifdef QELVO_HOST_ANSWERS_READ
TEST(EditionsAgree, EveryHostAsOnLinux) {
  std::ifstream in(QELVO_HOST_ANSWERS_READ, std::ios::binary);
  ASSERT_TRUE(in) << QELVO_HOST_ANSWERS_READ
                  << " is missing: run the Linux tests first (ctest --preset linux -R url)";
  std::stringstream text;
  text << in.rdbuf();
  const auto differences = qelvo::testing::compare_host_answers(text.str());
  for (size_t i = 0; i < differences.size() && i < 200; ++i) {
    const auto& d = differences[i];
    char cp[16];
    std::snprintf(cp, sizeof cp, "U+%04X", static_cast<unsigned>(d.c));
    ADD_FAILURE() << cp << ": Linux " << d.expected << ", here " << d.actual;
  }
  EXPECT_TRUE(differences.empty());
}
#endif

}  // namespace
}  // namespace qelvo::url
