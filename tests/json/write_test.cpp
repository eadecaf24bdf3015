/*
 * Compares what to_string writes for values and quote writes for strings with exact text, and
 * parses much of it again to show that it is still JSON. Where no bytes had to be replaced, the
 * parsed result must also equal the data that went in.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/json/document.h"
#include "support/json/json.h"

namespace qelvo::json {
namespace {

// U+FFFD, the replacement character, in UTF-8.
constexpr const char* kReplacement = "\xEF\xBF\xBD";

TEST(ToString, IsCompactAndKeepsMemberOrder) {
  const auto parsed = Document::parse(
      R"({ "z" : 1, "a" : [ true, false, null, "q\"\\\n\u0001\u00e9\/" ],
           "m" : { "b" : -2, "a" : 1.5, "c" : 1e300, "d" : {} }, "e" : [ ] })");
  ASSERT_TRUE(parsed.ok());
  const std::string text = to_string(parsed->root());
  EXPECT_EQ(text,
            "{\"z\":1,\"a\":[true,false,null,\"q\\\"\\\\\\n\\u0001\xC3\xA9/\"],"
            "\"m\":{\"b\":-2,\"a\":1.5,\"c\":1e300,\"d\":{}},\"e\":[]}");
  const auto again = Document::parse(text);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->root(), parsed->root());
}

TEST(ToString, NeverFails) {
  EXPECT_EQ(to_string(Value("a\xFF")), std::string("\"a") + kReplacement + "\"");
  EXPECT_EQ(to_string(Value(std::numeric_limits<double>::quiet_NaN())), "null");
  EXPECT_EQ(to_string(Value{{"x", -std::numeric_limits<double>::infinity()}}), R"({"x":null})");
}

TEST(ToString, WritesDoublesShortestWithAPointOrExponent) {
  // Whole numbers keep .0 or an exponent, so they read back as doubles and not as integers. 1e15
  // and 0.00001 are still written plainly; 1e16 and 0.000001 switch to an exponent.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {1.0, "1.0"},
      {-2.5, "-2.5"},
      {-0.0, "-0.0"},
      {0.1, "0.1"},
      {123456.789, "123456.789"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e16"},
      {1.8446744073709552e19, "1.8446744073709552e19"},
      {0.00001, "0.00001"},
      {0.000001, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_string(Value(c.value)), c.text);
  }
}

TEST(Quote, EscapesForJsonAndScripts) {
  // U+2028 and U+2029 are escaped because older JavaScript treats them as line ends inside a
  // string literal. The length 5 keeps the NUL case from stopping at its NUL.
  const struct {
    std::string text;
    std::string literal;
  } cases[] = {
      {"plain é€😀", "\"plain é€😀\""},
      {"a\"b\\c/", R"("a\"b\\c/")"},
      {"\b\f\n\r\t\x01\x1F\x7F", "\"\\b\\f\\n\\r\\t\\u0001\\u001f\x7F\""},
      {std::string("nul\0!", 5), R"("nul\u0000!")"},
      {"line\xE2\x80\xA8para\xE2\x80\xA9", R"("line\u2028para\u2029")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quote(c.text), c.literal);
    const auto back = Document::parse(c.literal);
    ASSERT_TRUE(back.ok()) << c.literal;
    EXPECT_EQ(back->root().get<std::string>(), c.text);
  }
}

TEST(Quote, ReplacesEachIllFormedSequenceOnce) {
  const std::string r = kReplacement;
  // A valid beginning that is cut off, E2 82, becomes one mark and the x after it survives. ED A0
  // cannot begin a character, so each byte of ED A0 80 gets its own mark.
  const struct {
    std::string text;
    std::string literal;
  } cases[] = {
      {"\xFF\xFE", "\"" + r + r + "\""},
      {"\xE2\x82x", "\"" + r + "x\""},                    // truncated three-byte sequence
      {"\xED\xA0\x80", "\"" + r + r + r + "\""},          // encoded surrogate
      {"\xC0\xAF", "\"" + r + r + "\""},                  // overlong
      {"\xF4\x90\x80\x80", "\"" + r + r + r + r + "\""},  // past U+10FFFF
      {"ok\xF0\x9F\x98", "\"ok" + r + "\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quote(c.text), c.literal);
    // The original bytes are gone, so this asks that the literal parses, not that it gives the
    // text back.
    EXPECT_TRUE(Document::parse(c.literal).ok());
  }
}

}  // namespace
}  // namespace qelvo::json
