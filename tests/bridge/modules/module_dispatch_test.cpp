/*
 * Sends module requests through the dispatcher on a fake host and checks the answers the page
 * would receive. Some tests use ask or ask_payload, which dispatch a request, join its tasks and
 * read the reply script from a page kept for replies; others call the decoder directly and check
 * its raw error text. The count in host.spawned separates the two outcomes: a request refused
 * while decoding leaves it unchanged, and an answered query raises it by one. The last test
 * follows a command into the event hub and reads the script left on the calling window's page.
 */
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/modules/module_request.h"
#include "modules_fixture.h"

namespace qelvo::bridge {
namespace {

using modules_testing::Answer;
using modules_testing::ModulesTest;
using modules_testing::not_allowed;
using modules_testing::not_enabled;

// Shared by two tests. The message is the JSON text of the message member alone, without the
// envelope, and expected is the complete error text. In the test of decoding faults an empty
// message means that the member is left out.
struct RefusalCase {
  std::string module;
  std::string message;
  std::string expected;
};

// Everything here is answered while decoding, before any task runs.
TEST_F(ModulesTest, RefusesAtOnceWithTheTextForEachRefusal) {
  // Several rows carry arguments of the wrong type, such as the label 5 for createWebview, and
  // still expect the allowlist text: a refused command is answered as refused before its arguments
  // are judged. An unknown command gets the list of known names under App, Shell, Notification and
  // Event, but under Window it is answered as not allowed.
  const std::vector<RefusalCase> cases = {
      // Module names are compared exactly; other services' names are not ours.
      {"app", R"({"cmd":"getAppVersion"})", not_enabled("app")},
      {"Dialog", R"({"cmd":"confirmDialog","message":"Sure?"})", not_enabled("Dialog")},
      {"Fs", R"({"cmd":"readFile"})", not_enabled("Fs")},
      {"", R"({"cmd":"getAppVersion"})", not_enabled("")},
      // A command named like its module reads as the module not being enabled.
      {"App", R"({"cmd":"App"})", not_enabled("App")},
      {"Window", R"({"cmd":"manage","data":{"cmd":{"type":"Window"}}})", not_enabled("Window")},
      {"App", R"({"cmd":"foo"})",
       "unknown variant `foo`, expected one of `getAppVersion`, `getAppName`, "
       "`getShellVersion`, `show`, `hide`"},
      {"App", R"({"cmd":"show","label":5,"options":{"x":[1,2]}})", not_allowed("app > show")},
      {"App", R"({"cmd":"hide"})", not_allowed("app > hide")},
      {"Window", R"({"cmd":"createWebview","data":{"label":5,"url":[]}})",
       not_allowed("window > create")},
      {"Window", R"({"cmd":"createWebview","data":"nonsense"})", not_allowed("window > create")},
      {"Window", R"({"cmd":"createWebview"})", not_allowed("window > create")},
      {"Window", R"({"cmd":"setTitle","data":"x"})", not_allowed("window > setTitle")},
      {"Window", R"({"cmd":"foo"})", not_allowed("window")},
      {"Shell", R"({"cmd":"execute","program":5,"args":{}})",
       not_allowed("shell > execute or shell > sidecar")},
      {"Shell", R"({"cmd":"stdinWrite","pid":"x"})",
       not_allowed("shell > execute or shell > sidecar")},
      {"Shell", R"({"cmd":"killChild"})", not_allowed("shell > execute or shell > sidecar")},
      {"Shell", R"({"cmd":"foo"})",
       "unknown variant `foo`, expected one of `execute`, `stdinWrite`, `killChild`, `open`"},
      {"Notification", R"({"cmd":"notification","options":42})", not_allowed("notification > all")},
      {"Notification", R"({"cmd":"foo"})",
       "unknown variant `foo`, expected one of `notification`, `requestNotificationPermission`, "
       "`isNotificationPermissionGranted`"},
      {"Event", R"({"cmd":"foo","event":"x"})",
       "unknown variant `foo`, expected one of `listen`, `unlisten`, `emit`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.module + " " + c.message);
    // One host serves all the rows, so each row is measured against the count just before it and
    // not against a fixed number.
    const int spawned_before = host.spawned;
    const Answer answer = ask(c.module, c.message);
    EXPECT_FALSE(answer.resolved);
    EXPECT_EQ(answer.value, c.expected);
    EXPECT_EQ(host.spawned, spawned_before);
  }
}

// Every window command outside the queries, whether sent as the type of a
// "manage" or as the module's own command, is refused under its API name.
TEST_F(ModulesTest, MapsRefusedWindowCommandsToTheirApiNames) {
  // The answer is not always the command's own name. Toggling maximize depends on two APIs and
  // names both, __toggleDevtools answers with devtools, and a name without an entry of its own
  // falls back to plain window. setFocus, setMaximizable, setMinimizable and setClosable take that
  // fallback just as foo does.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"center", "window > center"},
      {"requestUserAttention", "window > requestUserAttention"},
      {"setResizable", "window > setResizable"},
      {"setTitle", "window > setTitle"},
      {"maximize", "window > maximize"},
      {"unmaximize", "window > unmaximize"},
      {"minimize", "window > minimize"},
      {"unminimize", "window > unminimize"},
      {"show", "window > show"},
      {"hide", "window > hide"},
      {"close", "window > close"},
      {"print", "window > print"},
      {"setDecorations", "window > setDecorations"},
      {"setAlwaysOnTop", "window > setAlwaysOnTop"},
      {"setContentProtected", "window > setContentProtected"},
      {"setSize", "window > setSize"},
      {"setMinSize", "window > setMinSize"},
      {"setMaxSize", "window > setMaxSize"},
      {"setPosition", "window > setPosition"},
      {"setFullscreen", "window > setFullscreen"},
      {"setIcon", "window > setIcon"},
      {"setSkipTaskbar", "window > setSkipTaskbar"},
      {"setCursorGrab", "window > setCursorGrab"},
      {"setCursorVisible", "window > setCursorVisible"},
      {"setCursorIcon", "window > setCursorIcon"},
      {"setCursorPosition", "window > setCursorPosition"},
      {"setIgnoreCursorEvents", "window > setIgnoreCursorEvents"},
      {"startDragging", "window > startDragging"},
      {"toggleMaximize", "window > maximize and window > unmaximize"},
      {"__toggleMaximize", "window > maximize and window > unmaximize"},
      {"__toggleDevtools", "devtools"},
      {"setFocus", "window"},
      {"setMaximizable", "window"},
      {"setMinimizable", "window"},
      {"setClosable", "window"},
      {"foo", "window"},
      // Whole names, case and all.
      {"SetTitle", "window"},
      {"setTitle ", "window"},
  };
  for (const auto& [type, api] : cases) {
    SCOPED_TRACE(type);
    // The mapping is tried on its own first, with a hand-written error text. It has to work from
    // the name between the first backquotes: `setTitle` gives window > setTitle. The list of
    // expected names here has one entry, while the decoder's own text below lists them all, and
    // both must lead to the same answer.
    EXPECT_EQ(decoding_failure_answer(
                  "Window", "unknown variant `" + type + "`, expected one of `scaleFactor`"),
              not_allowed(api));
    // And end to end, with a payload the refused command would take.
    auto decoded = decode_module_request(
        json::Value::parse(R"({"message":{"cmd":"manage","data":{"label":"main","cmd":{"type":")" +
                           type + R"(","payload":{"width":1}}}},"module":"Window"})"));
    // Decoding has to fail at the type tag, since the answer is made from the error text. The type
    // could be pasted into the JSON unescaped because none of the names holds a quote or a
    // backslash.
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoding_failure_answer("Window", decoded.error()), not_allowed(api));
  }
}

// These are the decoder's raw texts, which the page does not always see: the unknown Window
// command foo yields a list of names here, but through the dispatcher it is answered as not in the
// allowlist. The wording depends on how many names there are. Two are joined with "or", while
// longer lists follow "one of".
TEST_F(ModulesTest, ListsTheNamesAUnknownTagCouldHaveHad) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"module":"Nope","message":{}})",
       "unknown variant `Nope`, expected one of `App`, `Window`, `Shell`, `Event`, "
       "`Notification`"},
      {R"({"module":"Window","message":{"cmd":"foo"}})",
       "unknown variant `foo`, expected `createWebview` or `manage`"},
      {R"({"module":"Window","message":{"cmd":"manage","data":{"cmd":{"type":"foo"}}}})",
       "unknown variant `foo`, expected one of `scaleFactor`, `innerPosition`, "
       "`outerPosition`, `innerSize`, `outerSize`, `isFullscreen`, `isMinimized`, "
       "`isMaximized`, `isFocused`, `isDecorated`, `isResizable`, `isMaximizable`, "
       "`isMinimizable`, `isClosable`, `isVisible`, `title`, `currentMonitor`, "
       "`primaryMonitor`, `availableMonitors`, `theme`"},
  };
  for (const auto& [payload, expected] : cases) {
    SCOPED_TRACE(payload);
    auto decoded = decode_module_request(json::Value::parse(payload));
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error(), expected);
  }
}

// Faults other than unknown names reach the page in the decoder's own words,
// and the first fault in the order the page wrote the fields wins.
TEST_F(ModulesTest, AnswersDecodingFaultsInTheDecodersWords) {
  // The two setTitle rows with label 5 differ only in field order. With the label first, decoding
  // stops there and reports the type; with cmd first, it stops at setTitle, which is then answered
  // as a refusal. The eventId 4294967296 is one more than a u32 can hold, so it is reported as an
  // invalid value and not as an invalid type.
  const std::vector<RefusalCase> cases = {
      {"App", "", "missing field `message`"},
      {"App", R"("getAppVersion")",
       R"(invalid type: string "getAppVersion", expected internally tagged enum AppCommand)"},
      {"App", R"({"command":"getAppVersion"})", "missing field `cmd`"},
      {"Shell", R"({"cmd":"open"})", "missing field `path`"},
      {"Shell", R"({"cmd":"open","path":5})", "invalid type: integer `5`, expected a string"},
      {"Shell", R"({"cmd":"open","path":"https://ab","with":true})",
       "invalid type: boolean `true`, expected a string"},
      {"Window", R"({"cmd":"manage"})", "missing field `data`"},
      {"Window", R"({"cmd":"manage","data":{"cmd":{}}})", "missing field `type`"},
      {"Window", R"({"cmd":"manage","data":{"label":"main"}})", "missing field `cmd`"},
      {"Window", R"({"cmd":"manage","data":{"label":5,"cmd":{"type":"setTitle"}}})",
       "invalid type: integer `5`, expected a string"},
      {"Window", R"({"cmd":"manage","data":{"cmd":{"type":"setTitle"},"label":5}})",
       not_allowed("window > setTitle")},
      {"Event", R"({"cmd":"listen","event":"x"})", "missing field `handler`"},
      {"Event", R"({"cmd":"listen","event":"x","handler":"7"})",
       R"(invalid type: string "7", expected u64)"},
      {"Event", R"({"cmd":"unlisten","event":"x","eventId":4294967296})",
       "invalid value: integer `4294967296`, expected u32"},
      {"Event", R"({"cmd":"emit"})", "missing field `event`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.module + " " + c.message);
    json::Value payload = json::Value::object();
    // For an empty text the payload stays {}, which is how the missing message member is produced;
    // the empty text itself would not parse as JSON.
    if (!c.message.empty()) payload["message"] = json::Value::parse(c.message);
    const int spawned_before = host.spawned;
    const Answer answer = ask_payload(c.module, payload);
    EXPECT_FALSE(answer.resolved);
    EXPECT_EQ(answer.value, c.expected);
    EXPECT_EQ(host.spawned, spawned_before);
  }
}

// The bridge's module field names the module, not a "module" the page sent.
TEST_F(ModulesTest, TheModuleFieldOverridesAModuleMemberInThePayload) {
  // The two modules give different results for this message: getAppName is not among Shell's
  // commands, so had the payload's module won, the answer would be an unknown variant and not the
  // app's name.
  json::Value payload = json::Value::parse(R"({"module":"Shell","message":{"cmd":"getAppName"}})");
  const Answer answer = ask_payload("App", payload);
  EXPECT_TRUE(answer.resolved);
  EXPECT_EQ(answer.value, "QelvoChat Win7");
}

TEST_F(ModulesTest, AnswersAppAndNotificationQueriesInTheBackground) {
  // The version has both a pre-release and a build part, so the answer shows that neither is
  // dropped.
  host.mutable_settings().app_info.version = *parse_semver("2.10.3-beta.1+build.5");
  // The first row has a field the command does not know, and it is ignored. The expected values
  // are JSON, so type counts too: requesting permission answers with the string denied, while
  // asking whether it is granted answers with the boolean false.
  const std::vector<std::tuple<std::string, std::string, json::Value>> cases = {
      {"App", R"({"cmd":"getAppVersion","extra":1})", "2.10.3-beta.1+build.5"},
      {"App", R"({"cmd":"getAppName"})", "QelvoChat Win7"},
      {"App", R"({"cmd":"getShellVersion"})", kShellVersion},
      {"Notification", R"({"cmd":"requestNotificationPermission"})", "denied"},
      {"Notification", R"({"cmd":"isNotificationPermissionGranted"})", false},
  };
  for (const auto& [module, message, expected] : cases) {
    SCOPED_TRACE(message);
    const int spawned_before = host.spawned;
    const Answer answer = ask(module, message);
    EXPECT_TRUE(answer.resolved);
    EXPECT_EQ(answer.value, expected);
    // Exactly one task per query. The count is settled by now, because ask joins the host's
    // threads before it returns.
    EXPECT_EQ(host.spawned, spawned_before + 1);
  }
}

TEST_F(ModulesTest, ThePlainVersionHasNoSuffixes) {
  // 1.0.1 is set by FakeHost's constructor. GoogleTest builds a new fixture for each test, so the
  // version changed in the test above does not carry over.
  EXPECT_EQ(ask("App", R"({"cmd":"getAppVersion"})").value, "1.0.1");
}

TEST_F(ModulesTest, RunsEventCommandsThroughTheEventHub) {
  const Answer listened = ask("Event", R"({"cmd":"listen","event":"my-event","handler":42})");
  ASSERT_TRUE(listened.resolved);
  // The answer is the new listener's id. Its type is asserted first so that a wrong answer ends
  // the test here, before the conversion below.
  ASSERT_TRUE(listened.value.is_number_unsigned());
  const auto id = listened.value.get<uint32_t>();
  // The command gave no windowLabel, so the listener is looked up without a label.
  EXPECT_TRUE(events.has_page_listener(*main_window, {std::nullopt, "my-event"}));
  // Only the listen script is expected on this page, as the answer went to reply_page. The script
  // has to carry the same id the page was given, or a later unlisten with that id would not find
  // the entry; handler 42 appears as window['_42'].
  const auto scripts = main_page->scripts();
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_NE(scripts[0].find("id: " + std::to_string(id)), std::string::npos);
  EXPECT_NE(scripts[0].find("window['_42']"), std::string::npos);
}

}  // namespace
}  // namespace qelvo::bridge
