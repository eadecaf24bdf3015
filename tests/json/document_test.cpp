/*
 * Runs JSON texts through Document and compares faults, decoded values and recorded positions with
 * exact expectations. Document::parse yields a document or a fault, Document::read keeps a
 * document even for broken text, and Document::from_value wraps a value that had no text. The
 * position tests take references into a document's own tree and hand them back to it for lookup.
 * Lines count from 1, and a column is the number of bytes taken on that line.
 */
#include "support/json/document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace qelvo::json {
namespace {

// A text that parses when it should not gives (parsed), which matches no expected fault, so the
// test fails with a readable difference.
std::string syntax_fault(std::string_view text) {
  const auto parsed = Document::parse(text);
  return parsed ? "(parsed)" : parsed.error().text();
}

TEST(DocumentParse, SyntaxFaultsNameWhatAndWhere) {
  const struct {
    std::string text;
    std::string fault;
  } cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"x", "expected value at line 1 column 1"},
      {"  +1", "expected value at line 1 column 3"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"nux", "expected ident at line 1 column 3"},
      {"{\"cmd\":", "EOF while parsing a value at line 1 column 7"},
      {"{\"cmd\":\"x\"", "EOF while parsing an object at line 1 column 10"},
      {"{\"cmd\"", "EOF while parsing an object at line 1 column 6"},
      {"{\"a\":1,", "EOF while parsing a value at line 1 column 7"},
      {"[1", "EOF while parsing a list at line 1 column 2"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"{\"a\":1}x", "trailing characters at line 1 column 8"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"[,1]", "expected value at line 1 column 2"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"{,}", "key must be a string at line 1 column 2"},
      {"01", "invalid number at line 1 column 2"},
      {"-x", "invalid number at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.x", "invalid number at line 1 column 3"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"1e+x", "invalid number at line 1 column 4"},
      {"1e400", "number out of range at line 1 column 5"},
      {"-1.8e308", "number out of range at line 1 column 8"},
      {"1e99999999999", "number out of range at line 1 column 12"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"\"\\", "EOF while parsing a string at line 1 column 2"},
      {"\"\\x\"", "invalid escape at line 1 column 3"},
      {"\"\\u12\"", "EOF while parsing a string at line 1 column 6"},
      {"\"\\u12x4\"", "invalid escape at line 1 column 6"},
      {"\"\\uDC00\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"\"\\uD800\"", "unexpected end of hex escape at line 1 column 8"},
      {"\"\\uD800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
      {"\"a\x01\"",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"a\nb\"",
       "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
      {"\"a\xff\" ", "invalid unicode code point at line 1 column 4"},
      {"{\"\xc3\":1}", "invalid unicode code point at line 1 column 4"},
      {"[\n  1,\n  x]", "expected value at line 3 column 3"},
      {"{\n  \"a\": tru\n}", "expected ident at line 3 column 0"},
      {"\r\n  [", "EOF while parsing a list at line 2 column 3"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(syntax_fault(c.text), c.fault) << "text: " << c.text;
  }
}

// Arrays and objects share one depth count: 127 open levels parse, and the opening bracket of the
// 128th is the fault, however many more follow it.
TEST(DocumentParse, NestingStopsAtTheHundredTwentyEighthLevel) {
  const std::string deepest_allowed = std::string(127, '[') + std::string(127, ']');
  EXPECT_TRUE(Document::parse(deepest_allowed).ok());
  EXPECT_EQ(syntax_fault(std::string(127, '[') + "{}" + std::string(127, ']')),
            "recursion limit exceeded at line 1 column 128");
  EXPECT_EQ(syntax_fault(std::string(100000, '[')),
            "recursion limit exceeded at line 1 column 128");
}

// Apart from -0, a number without fraction or exponent stays unsigned 64-bit when it fits, signed
// 64-bit when negative and in range, and otherwise becomes a double.
TEST(DocumentParse, IntegersStayExactAndOtherNumbersAreDoubles) {
  auto root = [](std::string_view text) {
    auto parsed = Document::parse(text);
    EXPECT_TRUE(parsed.ok()) << text;
    return parsed ? std::move(parsed).value().release() : Value();
  };
  const Value max = root("18446744073709551615");
  ASSERT_TRUE(max.is_number_unsigned());
  EXPECT_EQ(max.get<std::uint64_t>(), std::numeric_limits<std::uint64_t>::max());
  const Value min = root("-9223372036854775808");
  ASSERT_TRUE(min.is_number_integer() && !min.is_number_unsigned());
  EXPECT_EQ(min.get<std::int64_t>(), std::numeric_limits<std::int64_t>::min());
  EXPECT_TRUE(root("0").is_number_unsigned());
  EXPECT_TRUE(root("-1").is_number_integer());

  // The first two lie one past the integer limits. An exponent makes a double even of a whole
  // number, as in 1E2. Too small a magnitude becomes 0.0, whereas 1e400 is a fault, and a zero
  // stays zero under a huge exponent.
  const struct {
    const char* text;
    double value;
  } doubles[] = {
      {"18446744073709551616", 18446744073709551616.0},
      {"-9223372036854775809", -9223372036854775809.0},
      {"1.5", 1.5},
      {"1E2", 100.0},
      {"2.5e-3", 0.0025},
      {"123456789012345678901234567890e-10", 12345678901234567890.1234567890},
      {"1e-400", 0.0},
      {"0e99999999999", 0.0},
  };
  for (const auto& d : doubles) {
    const Value value = root(d.text);
    EXPECT_TRUE(value.is_number_float()) << d.text;
    EXPECT_EQ(value.get<double>(), d.value) << d.text;
  }
  // An integer cannot hold the sign of -0, so it is read as a double. signbit is needed because
  // -0.0 compares equal to 0.0.
  const Value negative_zero = root("-0");
  ASSERT_TRUE(negative_zero.is_number_float());
  EXPECT_TRUE(std::signbit(negative_zero.get<double>()));
}

TEST(DocumentParse, StringsAreUnescapedToUtf8) {
  const auto parsed = Document::parse(R"("a\"\\\/\b\f\n\r\t\u00e9\u20AC\ud83d\ude00\u0000z")");
  ASSERT_TRUE(parsed.ok());
  // The surrogate pair d83d de00 joins into U+1F600, four bytes of UTF-8. The NUL is added as a
  // counted string because a literal converted to std::string would end at it.
  EXPECT_EQ(parsed->root().get<std::string>(),
            std::string("a\"\\/\b\f\n\r\t\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80") +
                std::string(1, '\0') + "z");
}

TEST(DocumentParse, MembersKeepTextOrderAndTheFirstOfRepeatedKeysWins) {
  const auto parsed = Document::parse(R"({"z":1,"a":2,"m":{"y":3,"b":4},"z":5})");
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(to_string(parsed->root()), R"({"z":1,"a":2,"m":{"y":3,"b":4}})");
}

TEST(DocumentPositions, RecordWhereTheReaderStoodAfterEachValueAndKey) {
  const auto parsed = Document::parse(R"({"a": [1, {"b" : 2}]})");
  ASSERT_TRUE(parsed.ok());
  const Document& document = *parsed;
  const Value& root = document.root();
  const Value& list = root["a"];
  EXPECT_EQ(document.position_after(root), (Position{1, 21}));
  EXPECT_EQ(document.position_after(list), (Position{1, 20}));
  EXPECT_EQ(document.position_after(list[0]), (Position{1, 8}));
  EXPECT_EQ(document.position_after(list[1]), (Position{1, 19}));
  EXPECT_EQ(document.position_after(list[1]["b"]), (Position{1, 18}));
  // A key's position takes in the whitespace before its colon: "b" closes at column 14 but gives
  // 15. A value's position stops at its own last byte.
  EXPECT_EQ(document.position_after_key(root, "a"), (Position{1, 4}));
  EXPECT_EQ(document.position_after_key(list[1], "b"), (Position{1, 15}));
  EXPECT_EQ(document.position_after_key(root, "absent"), std::nullopt);

  // The copy is equal but is a different object: positions belong to the values inside the
  // document, not to their content.
  const Value elsewhere = root;
  EXPECT_EQ(document.position_after(elsewhere), std::nullopt);
}

// The two bytes of é count as two, so the string ends at column 6, and the \r\n pair starts one
// new line.
TEST(DocumentPositions, CountLinesAndBytesWithinTheLine) {
  const auto parsed = Document::parse("[\n  \"\xC3\xA9\",\r\n  true\n]");
  ASSERT_TRUE(parsed.ok());
  const Value& root = parsed->root();
  EXPECT_EQ(parsed->position_after(root[0]), (Position{2, 6}));
  EXPECT_EQ(parsed->position_after(root[1]), (Position{3, 6}));
  EXPECT_EQ(parsed->position_after(root), (Position{4, 1}));
}

TEST(DocumentPositions, SurviveMovingTheDocument) {
  auto parsed = Document::parse(R"({"a":[1,2]})");
  ASSERT_TRUE(parsed.ok());
  // Taken before the move and used after it, so a value below the root must keep its address when
  // the document moves.
  const Value* list = &parsed->root()["a"];
  Document moved = std::move(parsed).value();
  EXPECT_EQ(moved.position_after(*list), (Position{1, 10}));
}

// The unfinished string x is dropped, while the containers still open at the break keep what they
// had. The root never closed, so it has no position; the finished 1 has one.
TEST(DocumentRead, KeepsWhatCameBeforeASyntaxFault) {
  const Document broken = Document::read(R"([1, {"a": [2, "x)");
  ASSERT_TRUE(broken.syntax_error().has_value());
  EXPECT_EQ(broken.syntax_error()->text(), "EOF while parsing a string at line 1 column 16");
  EXPECT_EQ(to_string(broken.root()), R"([1,{"a":[2]}])");
  EXPECT_EQ(broken.position_after(broken.root()), std::nullopt);
  EXPECT_EQ(broken.position_after(broken.root()[0]), (Position{1, 2}));

  EXPECT_TRUE(Document::read("  ?").root().is_discarded());
}

TEST(DocumentFromValue, HasNoPositions) {
  const Document document = Document::from_value(Value{{"a", 1}});
  EXPECT_FALSE(document.has_positions());
  EXPECT_EQ(document.position_after(document.root()), std::nullopt);
  EXPECT_EQ(document.root()["a"], 1);
}

}  // namespace
}  // namespace qelvo::json
