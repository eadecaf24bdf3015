/*
 * Checks how the JSON of an event command becomes a typed request or an error text. The tests call
 * the decoder through a small helper, without a window, host or event hub. They cover names that
 * are refused, names that are accepted, and the fields read for listen, unlisten and emit. A
 * decoded request is nested: the module's command is taken out first, then the single command
 * inside it.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/modules/module_request.h"

namespace qelvo::bridge {
namespace {

// Pastes the message in as raw text, so the decoder sees the fields in the order the test wrote
// them. The cases about which fault comes first depend on that.
Result<ModuleRequest, std::string> decode_event(const std::string& message) {
  return decode_module_request(
      json::Value::parse(R"({"message":)" + message + R"(,"module":"Event"})"));
}

TEST(EventDecoding, AppliesTheNameRulesToEventNamesAndLabels) {
  const std::string bad_event = kBadEventNameText;
  const std::string bad_label = kBadWindowLabelText;
  // The literals are raw, so their backslashes belong to JSON: the unlisten row names an event
  // made of a, one backslash and b.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"cmd":"listen","event":"my event","handler":1})", bad_event},
      {R"({"cmd":"listen","event":"a.b","handler":1})", bad_event},
      {R"({"cmd":"listen","event":"x'y","handler":1})", bad_event},
      {R"({"cmd":"unlisten","event":"a\\b","eventId":1})", bad_event},
      {R"({"cmd":"emit","event":"\"quoted\""})", bad_event},
      {R"({"cmd":"listen","event":"e","windowLabel":"a b","handler":1})", bad_label},
      {R"({"cmd":"emit","event":"e","windowLabel":"main!"})", bad_label},
      // The first fault in the page's field order wins, a rule fault included.
      {R"({"cmd":"listen","event":"a b"})", bad_event},
      {R"({"cmd":"listen","event":"a b","handler":"x"})", bad_event},
      {R"({"cmd":"listen","handler":"x","event":"a b"})",
       R"(invalid type: string "x", expected u64)"},
      {R"({"cmd":"listen","windowLabel":"a b","event":"c d","handler":1})", bad_label},
      {R"({"cmd":"listen","event":5,"handler":1})", "invalid type: integer `5`, expected a string"},
  };
  for (const auto& [message, expected] : cases) {
    SCOPED_TRACE(message);
    auto decoded = decode_event(message);
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error(), expected);
  }
}

TEST(EventDecoding, AcceptsNamesOfAnyScriptAndTheEmptyName) {
  // The 1 has a literal of its own because a hex escape takes in every hex digit that follows it;
  // written together, \xB6 and 1 would be read as \xB61.
  for (const std::string name :
       {"", "my-event", "qelvo://close-requested", "a/b:c_d", "\xC3\xA9v\xC3\xA9nement",
        "\xE4\xBA\x8B\xE4\xBB\xB6"
        "1",
        "\xD9\xA3"}) {
    SCOPED_TRACE(name);
    // Built as a value and then serialised, so that the JSON writer does any escaping a name
    // needs.
    json::Value message = {{"cmd", "emit"}, {"event", name}, {"windowLabel", name}};
    auto decoded = decode_event(json::to_string(message));
    ASSERT_TRUE(decoded) << decoded.error();
    const auto& emit = std::get<EmitCommand>(std::get<EventCommand>(*decoded));
    EXPECT_EQ(emit.event, name);
    EXPECT_EQ(emit.window_label, name);
  }
}

TEST(EventDecoding, DecodesEachCommandsFields) {
  // Here event comes before cmd, so the tag need not be the first field. The handler is the
  // largest uint64_t; a trip through a double would round it up to 2^64.
  auto listen = decode_event(R"({"event":"e","cmd":"listen","handler":18446744073709551615})");
  ASSERT_TRUE(listen) << listen.error();
  const auto& l = std::get<ListenCommand>(std::get<EventCommand>(*listen));
  EXPECT_EQ(l.event, "e");
  EXPECT_EQ(l.window_label, std::nullopt);
  EXPECT_EQ(l.handler, 18446744073709551615u);

  // "windowLabel" is no field of unlisten, so its value is not checked.
  auto unlisten =
      decode_event(R"({"cmd":"unlisten","event":"e","eventId":4294967295,"windowLabel":"a b"})");
  ASSERT_TRUE(unlisten) << unlisten.error();
  const auto& u = std::get<UnlistenCommand>(std::get<EventCommand>(*unlisten));
  EXPECT_EQ(u.event, "e");
  EXPECT_EQ(u.event_id, 4294967295u);

  auto emit = decode_event(
      R"({"cmd":"emit","event":"ping","windowLabel":null,"payload":{"b":1,"a":[2,{"d":0,"c":1}]}})");
  ASSERT_TRUE(emit) << emit.error();
  const auto& e = std::get<EmitCommand>(std::get<EventCommand>(*emit));
  EXPECT_EQ(e.window_label, std::nullopt);
  ASSERT_TRUE(e.payload);
  // Compared as text because that also fixes the member order, b before a and d before c, at both
  // levels.
  EXPECT_EQ(json::to_string(*e.payload), R"({"b":1,"a":[2,{"d":0,"c":1}]})");

  auto bare = decode_event(R"({"cmd":"emit","event":"ping","payload":null})");
  ASSERT_TRUE(bare) << bare.error();
  // A payload of null is decoded to no payload, not to a held JSON null.
  EXPECT_EQ(std::get<EmitCommand>(std::get<EventCommand>(*bare)).payload, std::nullopt);
}

}  // namespace
}  // namespace qelvo::bridge
