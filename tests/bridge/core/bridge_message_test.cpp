/*
 * Pins down how a page's JSON message becomes a command, two reply ids, an optional module and a
 * payload, and how failures are worded. parse_bridge_message does the reading, and
 * shell_error_from turns its error into the text the page sees. Both the wording and the positions
 * are compared exactly, so a change in the reader's phrasing shows up here.
 */
#include "bridge/bridge_message.h"

#include <gtest/gtest.h>

#include "bridge/names.h"

namespace qelvo::bridge {
namespace {

struct Refused {
  const char* text;
  const char* page_error;  // what the page's console receives
};

// Columns count from 1 and name the last character read. The string "7" fills columns 27 to 29, so
// its type error is at 29; a duplicate key is reported at its closing quote, before its value;
// empty input gives column 0.
TEST(BridgeMessage, RefusedTextsCarryTheReadersWordsAndPosition) {
  const Refused cases[] = {
      {"{}", "JSON error: missing field `cmd` at line 1 column 2"},
      {R"({"cmd":"greet","callback":"7","error":1})",
       R"(JSON error: invalid type: string "7", expected u64 at line 1 column 29)"},
      {R"({"cmd":"a","callback":1,"error":2} x)",
       "JSON error: trailing characters at line 1 column 36"},
      {R"({"cmd":"a","cmd":"b","callback":1,"error":2})",
       "JSON error: duplicate field `cmd` at line 1 column 16"},
      {R"({"cmd":"a","callback":-1,"error":2})",
       "JSON error: invalid value: integer `-1`, expected u64 at line 1 column 24"},
      {R"({"cmd":"a","callback":1)", "JSON error: EOF while parsing an object at line 1 column 23"},
      {"", "JSON error: EOF while parsing a value at line 1 column 0"},
      {"hello", "JSON error: expected value at line 1 column 1"},
      {"{\n  \"cmd\": 5,\n  \"callback\": 1, \"error\": 2\n}",
       "JSON error: invalid type: integer `5`, expected a string at line 2 column 10"},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_bridge_message(c.text);
    // Must hold before error() is read, since a message that parsed has no error to show.
    ASSERT_FALSE(parsed) << c.text;
    EXPECT_EQ(shell_error_from(parsed.error()).text(), c.page_error) << c.text;
  }
}

TEST(BridgeMessage, UnknownNamesBecomeUnknownApiErrors) {
  // This error has no position, and the expected text accordingly has no line and column. Its
  // prefix also differs from the "JSON error" of the cases above.
  const json::Error error{"unknown variant `Fs`, expected `App`", std::nullopt};
  EXPECT_EQ(shell_error_from(error).text(), "unknown API: unknown variant `Fs`, expected `App`");
}

// The largest id is 2^64 - 1, which a double would round up to 2^64, so ids must be read as
// integers. One more than that has to be refused, not wrapped to 0.
TEST(BridgeMessage, IdsCoverTheWholeUnsigned64BitRange) {
  const auto parsed =
      parse_bridge_message(R"({"cmd":"x","callback":18446744073709551615,"error":0})");
  ASSERT_TRUE(parsed) << parsed.error().text();
  EXPECT_EQ(parsed->callback, 18446744073709551615u);
  EXPECT_EQ(parsed->error, 0u);
  EXPECT_FALSE(parse_bridge_message(R"({"cmd":"x","callback":18446744073709551616,"error":0})"));
}

TEST(BridgeMessage, OtherMembersFormThePayloadInTheirOrder) {
  // The quote that opens the module key ends the first literal and the one that closes it starts
  // the last, with kModuleField spliced between them.
  const std::string text =
      std::string(R"({"z":1,"cmd":"greet",")") + kModuleField +
      R"(":"Window","callback":1,"nested":{"b":[1,{"y":2,"x":3}],"a":null},"error":2,"a":"last"})";
  const auto parsed = parse_bridge_message(text);
  ASSERT_TRUE(parsed) << parsed.error().text();
  EXPECT_EQ(parsed->cmd, "greet");
  EXPECT_EQ(parsed->module, "Window");
  // Keys are in neither alphabetical nor reverse order, so sorting at either level would fail. The
  // nested "a" and the outer "a" are separate members, not duplicates.
  EXPECT_EQ(json::to_string(parsed->payload),
            R"({"z":1,"nested":{"b":[1,{"y":2,"x":3}],"a":null},"a":"last"})");
}

TEST(BridgeMessage, WithoutOtherMembersThePayloadIsAnEmptyObject) {
  const auto parsed = parse_bridge_message(R"({"cmd":"x","callback":1,"error":2})");
  ASSERT_TRUE(parsed);
  EXPECT_FALSE(parsed->module);
  // The payload is an empty object here, not null.
  EXPECT_EQ(json::to_string(parsed->payload), "{}");
}

}  // namespace
}  // namespace qelvo::bridge
