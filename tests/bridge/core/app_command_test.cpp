/*
 * Sends commands straight to handle_app_command for a fake window and checks the exact script the
 * page gets back. Every row of the table shares one program and one window, and its payload is
 * parsed from JSON text first. A resolved command must answer through id 10 and a refused one
 * through id 20, so a reply sent to the wrong side fails even when its words are right.
 */
#include "bridge/app_command.h"

#include <gtest/gtest.h>

#include "bridge_fixture.h"
#include "settings/app_settings.h"

namespace qelvo::bridge {
namespace {

// `answer` is the greeting when `resolves` is true and the full error text otherwise.
struct GreetCase {
  const char* cmd;
  const char* payload;
  bool resolves;
  const char* answer;
};

TEST(Greet, AnswersAndRefusals) {
  auto settings = build_app_settings("https://chat.qelvo.com/");
  ASSERT_TRUE(settings);
  testing::FakeProgram program(std::move(settings).value());
  const auto window = program.open("main", "https://chat.qelvo.com/");

  // An empty name is still a name, and unknown keys are ignored. A missing key and a null value
  // are refused with different words. Command names are case-sensitive, and an empty one leaves
  // two spaces in the message.
  const GreetCase cases[] = {
      {"greet", R"({"name":"World"})", true, "Hello, World! You've been greeted from C++!"},
      {"greet", R"({"name":""})", true, "Hello, ! You've been greeted from C++!"},
      {"greet", R"({"name":"a \"b\"\nc","other":1})", true,
       "Hello, a \"b\"\nc! You've been greeted from C++!"},
      {"greet", R"({})", false,
       "invalid args `name` for command `greet`: command greet missing required key name"},
      {"greet", R"({"name":null})", false,
       "invalid args `name` for command `greet`: invalid type: unit value, expected a borrowed "
       "string"},
      {"greet", R"({"name":5})", false,
       "invalid args `name` for command `greet`: invalid type: integer `5`, expected a borrowed "
       "string"},
      {"greet", R"({"name":1.5})", false,
       "invalid args `name` for command `greet`: invalid type: floating point `1.5`, expected a "
       "borrowed string"},
      {"greet", R"({"name":true})", false,
       "invalid args `name` for command `greet`: invalid type: boolean `true`, expected a borrowed "
       "string"},
      {"greet", R"({"name":[]})", false,
       "invalid args `name` for command `greet`: invalid type: sequence, expected a borrowed "
       "string"},
      {"greet", R"({"name":{}})", false,
       "invalid args `name` for command `greet`: invalid type: map, expected a borrowed string"},
      {"Greet", R"({"name":"World"})", false, "command Greet not found"},
      {"", R"({})", false, "command  not found"},
  };
  for (const auto& c : cases) {
    // The page records across rows, so without this the count below would include earlier replies.
    program.page().clear_scripts();
    handle_app_command(c.cmd, json::Value::parse(c.payload), window, ReplyHandle(window, 10, 20));
    // Stops the test before scripts()[0] could be read from an empty list, and also catches a
    // command that answers twice.
    ASSERT_EQ(program.page().scripts().size(), 1u) << c.cmd << " " << c.payload;
    EXPECT_EQ(program.page().scripts()[0],
              reply_script(c.resolves ? 10 : 20, json::Value(c.answer)))
        << c.cmd << " " << c.payload;
  }
}

}  // namespace
}  // namespace qelvo::bridge
