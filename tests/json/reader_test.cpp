/*
 * Checks how Reader takes typed fields out of a Document and which single fault it reports. Reads
 * do not stop at a fault; finish, called after them, gives success or the fault that a reader
 * going through the text would meet first. The helpers therefore make their reads, ignore the
 * results and turn finish into a string. A syntax fault kept by Document::read competes with the
 * type faults found in the part before it.
 */
#include "support/json/reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace qelvo::json {
namespace {

struct Case {
  std::string text;
  std::string fault;  // empty: reads without fault
};

// Empty on success, which is how the tables spell a text that reads without fault.
std::string fault_of(const Reader& reader) {
  const auto done = reader.finish();
  return done ? std::string() : done.error().text();
}

// Reads the way the bridge reads a page message.
std::string message_fault(const Document& document) {
  Reader reader(document);
  Record message = reader.record(document.root(), "struct BridgeMessage");
  message.required<std::string>("cmd");
  message.required<std::uint64_t>("callback");
  message.optional<std::string>("error");
  return fault_of(reader);
}

// Document::read keeps the part before a syntax fault, so fields there can still be checked;
// Document::parse would leave no tree to read.
std::string message_fault(std::string_view text) {
  return message_fault(Document::read(text));
}

TEST(ReaderMessage, ReportsTheFaultAStreamMeetsFirst) {
  // Scalars are reported at their last byte: the "7" given for callback ends at column 25. A list
  // or map is reported just before its opening bracket, so a top-level [] gives column 0. A
  // missing field is reported at the closing brace, column 2 in {}. A duplicate is reported after
  // the second key and any space before its colon, and concerns fields that are read: x may
  // repeat. null passes for the optional error but is a type fault for the required cmd.
  const Case cases[] = {
      {R"({"cmd":"x","callback":7})", ""},
      {R"({"cmd":"x","callback":18446744073709551615,"error":null,"more":[1,{}]})", ""},
      {"{}", "missing field `cmd` at line 1 column 2"},
      {"{\n}", "missing field `cmd` at line 2 column 1"},
      {R"({"cmd":"x"})", "missing field `callback` at line 1 column 11"},
      {R"({"cmd":"x","callback":"7"})",
       R"(invalid type: string "7", expected u64 at line 1 column 25)"},
      {R"({"cmd":"x","callback":"a\"b\\c\n"})",
       R"(invalid type: string "a\"b\\c\n", expected u64 at line 1 column 33)"},
      {R"({"cmd":"x","callback":-1})",
       "invalid value: integer `-1`, expected u64 at line 1 column 24"},
      {R"({"cmd":"x","callback":1.5})",
       "invalid type: floating point `1.5`, expected u64 at line 1 column 25"},
      {R"({"cmd":"x","callback":18446744073709551616})",
       "invalid type: floating point `1.8446744073709552e19`, expected u64 at line 1 column 42"},
      {R"({"cmd":"x","callback":{"a":1}})", "invalid type: map, expected u64 at line 1 column 22"},
      {R"({"cmd":true,"callback":1})",
       "invalid type: boolean `true`, expected a string at line 1 column 11"},
      {R"({"cmd":null,"callback":1})", "invalid type: null, expected a string at line 1 column 11"},
      {R"({"cmd":"x","callback":1,"error":5})",
       "invalid type: integer `5`, expected a string at line 1 column 33"},
      {"{\n  \"cmd\": 1,\n  \"callback\": 2\n}",
       "invalid type: integer `1`, expected a string at line 2 column 10"},
      // The earliest fault in the text wins, whatever order the fields are read in.
      {R"({"callback":"7","cmd":5})",
       R"(invalid type: string "7", expected u64 at line 1 column 15)"},
      {R"({"callback":"7"})", R"(invalid type: string "7", expected u64 at line 1 column 15)"},
      {R"({"cmd":"a","cmd":"b","callback":1})", "duplicate field `cmd` at line 1 column 16"},
      {R"({"cmd" :"a","cmd" :"b"})", "duplicate field `cmd` at line 1 column 18"},
      {R"({"cmd":"a","x":1,"x":2,"callback":1})", ""},
      {"[]", "invalid type: sequence, expected struct BridgeMessage at line 1 column 0"},
      {" [1]", "invalid type: sequence, expected struct BridgeMessage at line 1 column 1"},
      {R"("hi")", R"(invalid type: string "hi", expected struct BridgeMessage at line 1 column 4)"},
      {"null", "invalid type: null, expected struct BridgeMessage at line 1 column 4"},
      // Against syntax faults: a type fault earlier in the text (or met while
      // the stream still had the value in hand) wins; a missing field in an
      // object the text broke off does not.
      {R"({"cmd":5,)", "invalid type: integer `5`, expected a string at line 1 column 8"},
      {R"({"callback":"7")", R"(invalid type: string "7", expected u64 at line 1 column 15)"},
      {R"({"cmd":"x","callback":1)", "EOF while parsing an object at line 1 column 23"},
      {R"({"cmd":"x","callback":[1,2)", "invalid type: sequence, expected u64 at line 1 column 22"},
      {R"({"cmd":"x"} {)", "missing field `callback` at line 1 column 11"},
      {R"({"cmd":"x","callback":1} {)", "trailing characters at line 1 column 26"},
      {"{\"cmd\":" + std::string(500, '['),
       "invalid type: sequence, expected a string at line 1 column 7"},
      {"x", "expected value at line 1 column 1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(message_fault(c.text), c.fault) << "text: " << c.text;
  }
}

TEST(ReaderMessage, GivesTheValuesAndTheOtherMembersInOrder) {
  const Document document =
      Document::read(R"({"z":0,"cmd":"open","b":[1],"callback":18446744073709551615,"a":{}})");
  Reader reader(document);
  Record message = reader.record(document.root(), "struct BridgeMessage");
  const auto cmd = message.required<std::string>("cmd");
  const auto callback = message.required<std::uint64_t>("callback");
  const auto error = message.optional<std::string>("error");
  // Faults are held by the reader while the reads go on, so success is asserted before the values
  // are looked at.
  ASSERT_TRUE(reader.finish().ok());
  EXPECT_EQ(cmd, "open");
  EXPECT_EQ(callback, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(error, std::nullopt);
  // rest leaves out the members read by name above and keeps the others in text order.
  EXPECT_EQ(to_string(message.rest()), R"({"z":0,"b":[1],"a":{}})");
}

// With no positions to compare, the fault of the member that stands first in the object wins,
// although cmd is read first in both cases.
TEST(ReaderMessage, WithoutTextReportsNoPositionsInMemberOrder) {
  EXPECT_EQ(message_fault(Document::from_value(Value{{"callback", "7"}, {"cmd", 5}})),
            R"(invalid type: string "7", expected u64)");
  EXPECT_EQ(message_fault(Document::from_value(Value{{"cmd", 5}, {"callback", "7"}})),
            "invalid type: integer `5`, expected a string");
  EXPECT_EQ(message_fault(Document::from_value(Value{{"callback", 1}})), "missing field `cmd`");
  EXPECT_EQ(message_fault(Document::from_value(Value::array())),
            "invalid type: sequence, expected struct BridgeMessage");
}

// A record holding a name-decoded enum and a nested record.
constexpr std::string_view kKinds[] = {"open", "close", "hide"};

std::string command_fault(std::string_view text) {
  const Document document = Document::read(text);
  Reader reader(document);
  Record command = reader.record(document.root(), "struct Command");
  command.required_variant("kind", kKinds);
  Record target = command.required_record("target", "struct Target");
  // This read runs even when target is absent or not an object. The fault about target itself is
  // still the one reported: {"kind":"open"} gives the missing target, not a missing url.
  target.required<std::string>("url");
  // Absence and null both pass here, while an integer is a type fault.
  command.optional_record("extra", "struct Extra");
  return fault_of(reader);
}

TEST(ReaderCommand, NestedRecordsAndVariants) {
  // Followed by a comma, the refused "shut" gives its own end, column 14. Followed by a space and
  // the closing brace, it gives the brace, column 37. A kind of 7 read from text is reported as
  // expected value, with no mention of its type or of the names.
  const Case cases[] = {
      {R"({"kind":"hide","target":{"url":"u"},"extra":null})", ""},
      {R"({"kind":"shut","target":{"url":"u"}})",
       "unknown variant `shut`, expected one of `open`, `close`, `hide` at line 1 column 14"},
      // Refused names take the position where the enclosing object stopped.
      {R"({"target":{"url":"u"},"kind":"shut" })",
       "unknown variant `shut`, expected one of `open`, `close`, `hide` at line 1 column 37"},
      {R"({"kind":7,"target":{}})", "expected value at line 1 column 9"},
      {R"({"kind":"open","target":{}})", "missing field `url` at line 1 column 26"},
      {R"({"kind":"open"})", "missing field `target` at line 1 column 15"},
      {R"({"target":{"url":5},"kind":"x"})",
       "invalid type: integer `5`, expected a string at line 1 column 18"},
      {R"({"kind":"open","target":[]})",
       "invalid type: sequence, expected struct Target at line 1 column 24"},
      {R"({"kind":"open","target":{"url":"u"},"extra":1})",
       "invalid type: integer `1`, expected struct Extra at line 1 column 45"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(command_fault(c.text), c.fault) << "text: " << c.text;
  }
}

// The wording follows the number of names: one alone, two joined by or, a separate sentence for
// none, and for three the one of list seen in the command test.
TEST(ReaderVariant, NamesTheChoices) {
  auto fault = [](const Document& document, std::span<const std::string_view> names) {
    Reader reader(document);
    reader.read_variant(document.root(), names);
    return fault_of(reader);
  };
  constexpr std::string_view kOne[] = {"a"};
  constexpr std::string_view kTwo[] = {"a", "b"};
  const Document x = Document::from_value("x");
  EXPECT_EQ(fault(x, kOne), "unknown variant `x`, expected `a`");
  EXPECT_EQ(fault(x, kTwo), "unknown variant `x`, expected `a` or `b`");
  EXPECT_EQ(fault(x, {}), "unknown variant `x`, there are no variants");
  // A value without text gives a type fault here, where the same mistake in a text gives expected
  // value.
  EXPECT_EQ(fault(Document::from_value(1), kOne),
            "invalid type: integer `1`, expected string or map");
  // At the top of a text there is no enclosing reading to give a position.
  EXPECT_EQ(fault(Document::read(R"( "x" )"), kOne), "unknown variant `x`, expected `a`");

  // One reader serves both reads. A match returns the index of the name and a refusal returns
  // nullopt. In a list the position runs past the comma and the space behind it: "x" ends at
  // column 9, the comma is column 11 and the fault is at 12.
  const Document list = Document::read(R"(["a", "x" , "a"])");
  Reader reader(list);
  EXPECT_EQ(reader.read_variant(list.root()[0], kTwo), 0u);
  EXPECT_EQ(reader.read_variant(list.root()[1], kTwo), std::nullopt);
  EXPECT_EQ(fault_of(reader), "unknown variant `x`, expected `a` or `b` at line 1 column 12");
}

// Instantiated per type, so that the table below can hold plain function pointers of one
// signature.
template <class T>
std::string read_fault(std::string_view text) {
  const Document document = Document::read(text);
  Reader reader(document);
  reader.read<T>(document.root());
  return fault_of(reader);
}

TEST(ReaderScalars, CheckTypeAndRange) {
  const struct {
    const char* text;
    std::string (*read)(std::string_view);
    const char* fault;
  } cases[] = {
      {"-9223372036854775808", read_fault<std::int64_t>, ""},
      {"18446744073709551615", read_fault<std::int64_t>,
       "invalid value: integer `18446744073709551615`, expected i64 at line 1 column 20"},
      {"3000000000", read_fault<std::int32_t>,
       "invalid value: integer `3000000000`, expected i32 at line 1 column 10"},
      {"-5", read_fault<std::uint32_t>,
       "invalid value: integer `-5`, expected u32 at line 1 column 2"},
      {"256", read_fault<std::uint8_t>,
       "invalid value: integer `256`, expected u8 at line 1 column 3"},
      {"-0", read_fault<std::uint64_t>,
       "invalid type: floating point `-0.0`, expected u64 at line 1 column 2"},
      {"1e2", read_fault<std::int32_t>,
       "invalid type: floating point `100.0`, expected i32 at line 1 column 3"},
      {"7", read_fault<double>, ""},
      {"true", read_fault<double>, "invalid type: boolean `true`, expected f64 at line 1 column 4"},
      {R"("1")", read_fault<bool>,
       R"(invalid type: string "1", expected a boolean at line 1 column 3)"},
      {"[true]", read_fault<bool>, "invalid type: sequence, expected a boolean at line 1 column 0"},
      {R"("tab\there\u007f\u00a0\u0000é")", read_fault<std::string>, ""},
      {R"("tab\there\u007f\u00a0\u0000é")", read_fault<std::uint16_t>,
       R"(invalid type: string "tab\there\u{7f}\u{a0}\0é", expected u16 at line 1 column 31)"},
      {"{}", read_fault<Value>, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.read(c.text), c.fault) << "text: " << c.text;
  }
}

}  // namespace
}  // namespace qelvo::json
