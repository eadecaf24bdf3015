/*
 * Checks that semantic version text is parsed, written back and ordered by strict rules. Accepted
 * texts go through one helper that records a failure but still hands back a value, and are then
 * compared part by part and as text. Rejected texts go straight to the parser, because there the
 * exact message is the result under test. The ordering tests parse both sides first, so they rest
 * on the parser working.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/semver/semver.h"

namespace qelvo {
namespace {

// Uses EXPECT because a fatal assertion can only return from a void function. On a parse failure
// the caller gets a default SemVer and runs on, with the test already marked as failed.
SemVer parsed(std::string_view text) {
  auto version = parse_semver(text);
  // The streamed operands are evaluated only when the check fails, so error() is not read from a
  // successful result.
  EXPECT_TRUE(version.ok()) << text << ": " << version.error().message;
  return version.ok() ? version.value() : SemVer{};
}

TEST(SemVerParse, ReadsPartsAndWritesTheSameText) {
  struct Case {
    const char* text;
    SemVer expected;
  };
  // The first hyphen after the patch number opens the pre-release and later ones belong to it, as
  // in `0.x-y-z.--`. The last entry is 2^64 - 1, the largest major number that fits 64 bits.
  const Case cases[] = {
      {"0.0.0", {0, 0, 0, "", ""}},
      {"1.0.1", {1, 0, 1, "", ""}},
      {"1.2.3-alpha.1+build.5", {1, 2, 3, "alpha.1", "build.5"}},
      {"10.20.30-0.x-y-z.--", {10, 20, 30, "0.x-y-z.--", ""}},
      {"1.0.0-0a.01a", {1, 0, 0, "0a.01a", ""}},  // leading zeros allowed when not numeric
      {"1.0.0+0001.-", {1, 0, 0, "", "0001.-"}},  // and anywhere in build metadata
      {"18446744073709551615.0.0", {18446744073709551615u, 0, 0, "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const SemVer version = parsed(c.text);
    EXPECT_EQ(version.major, c.expected.major);
    EXPECT_EQ(version.minor, c.expected.minor);
    EXPECT_EQ(version.patch, c.expected.patch);
    EXPECT_EQ(version.pre_release, c.expected.pre_release);
    EXPECT_EQ(version.build, c.expected.build);
    EXPECT_EQ(to_string(version), c.text);
  }
}

TEST(SemVerParse, RejectsWithAClearReason) {
  struct Case {
    // A std::string, not a C string, so that the last case can carry a null byte: the explicit
    // length 6 keeps the five visible characters and the null.
    std::string text;
    const char* message;
  };
  // Printable characters are quoted in the message and other bytes are given in hex. A two-byte
  // character is reported by its first byte alone, here 0xC3. 18446744073709551616 is 2^64, one
  // above the largest accepted number.
  const Case cases[] = {
      {"", "empty version text"},
      {"v1.2.3", "expected major version number, found character 'v'"},
      {" 1.2.3", "expected major version number, found character ' '"},
      {"1.2.3 ", "unexpected character ' ' after patch version number"},
      {"1.2.3\n", "unexpected byte 0x0A after patch version number"},
      {"1.2.3x", "unexpected character 'x' after patch version number"},
      {"1.2.3.4", "unexpected character '.' after patch version number"},
      {"01.2.3", "leading zero in major version number"},
      {"1.02.3", "leading zero in minor version number"},
      {"1.2.00", "leading zero in patch version number"},
      {"1", "missing '.' after major version number"},
      {"1.2", "missing '.' after minor version number"},
      {"1.2.", "missing patch version number"},
      {"1..3", "expected minor version number, found character '.'"},
      {"1,2.3", "unexpected character ',' after major version number"},
      {"18446744073709551616.0.0", "major version number too large for 64 bits"},
      {"1.0.99999999999999999999", "patch version number too large for 64 bits"},
      {"1.2.3-", "empty identifier segment in pre-release"},
      {"1.2.3-a..b", "empty identifier segment in pre-release"},
      {"1.2.3-a.", "empty identifier segment in pre-release"},
      {"1.2.3-+b", "empty identifier segment in pre-release"},
      {"1.2.3-01", "leading zero in numeric pre-release identifier"},
      {"1.2.3-a.00", "leading zero in numeric pre-release identifier"},
      {"1.2.3-a_b", "invalid character '_' in pre-release"},
      {"1.2.3-\xC3\xBC", "invalid byte 0xC3 in pre-release"},
      {"1.2.3+", "empty identifier segment in build metadata"},
      {"1.2.3+a..b", "empty identifier segment in build metadata"},
      {"1.2.3+a+b", "invalid character '+' in build metadata"},
      {"1.2.3+a b", "invalid character ' ' in build metadata"},
      {std::string("1.2.3\0", 6), "unexpected byte 0x00 after patch version number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto version = parse_semver(c.text);
    // Fatal, so that error() below is not read from a version that did parse.
    ASSERT_FALSE(version.ok()) << to_string(version.value());
    EXPECT_EQ(version.error().message, c.message);
  }
}

TEST(SemVerOrder, FollowsPrecedenceRules) {
  // Each entry ranks strictly below every later one.
  const std::vector<const char*> ascending = {
      "0.9.99",
      "1.0.0-0",
      "1.0.0-2",
      "1.0.0-10",
      "1.0.0-99999999999999999999999",
      "1.0.0-100000000000000000000000",
      "1.0.0-B",  // identifiers compare as ASCII, so upper case first
      "1.0.0-alpha",
      "1.0.0-alpha.1",
      "1.0.0-alpha.beta",
      "1.0.0-beta",
      "1.0.0-beta.2",
      "1.0.0-beta.11",
      "1.0.0-rc.1",
      "1.0.0",
      "1.0.1",
      "1.9.0",
      "1.10.0",
      "2.0.0",
  };
  // Compares each entry with each other one in both directions and with itself, so the positions
  // in the list serve as the expected answer.
  for (std::size_t i = 0; i < ascending.size(); ++i) {
    for (std::size_t j = 0; j < ascending.size(); ++j) {
      SCOPED_TRACE(std::string(ascending[i]) + " vs " + ascending[j]);
      const SemVer a = parsed(ascending[i]);
      const SemVer b = parsed(ascending[j]);
      EXPECT_EQ(a < b, i < j);
      EXPECT_EQ(a > b, i > j);
      EXPECT_EQ(a == b, i == j);
    }
  }
}

TEST(SemVerOrder, IgnoresBuildMetadataInOrderAndEquality) {
  const SemVer a = parsed("1.0.0-rc.1+build.1");
  const SemVer b = parsed("1.0.0-rc.1+build.2");
  EXPECT_TRUE(a == b);
  // The three-way result has to agree with ==, or sorted lookups and equality checks would treat
  // the same two versions differently.
  EXPECT_TRUE((a <=> b) == 0);
  EXPECT_TRUE(parsed("1.0.0+zzz") < parsed("1.0.1"));
  // As text `zzz` sorts after `aaa`, so this would turn false if build metadata took part; the
  // pre-release alone decides.
  EXPECT_TRUE(parsed("1.0.0-rc.1+zzz") < parsed("1.0.0+aaa"));
}

}  // namespace
}  // namespace qelvo
