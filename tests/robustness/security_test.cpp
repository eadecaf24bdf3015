// What a page must never reach: modules from a remote page, addresses outside
// the open pattern, programs outside the "with" table, extra arguments, and
// scripts carrying names that break their rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/names.h"
#include "robustness_fixture.h"

namespace qelvo::robustness {
namespace {

struct Request {
  const char* module;
  const char* message;
};

// One of every command of every module, plus names that are no module.
const std::vector<Request> kEveryCommand = {
    {"App", R"({"cmd":"getAppVersion"})"},
    {"App", R"({"cmd":"getAppName"})"},
    {"App", R"({"cmd":"show"})"},
    {"App", R"({"cmd":"hide"})"},
    {"Window", R"({"cmd":"createWebview","data":{}})"},
    {"Window", R"({"cmd":"manage","data":{"cmd":{"type":"innerSize"}}})"},
    {"Window", R"({"cmd":"manage","data":{"cmd":{"type":"close"}}})"},
    {"Shell", R"({"cmd":"open","path":"https://example.com/"})"},
    {"Shell", R"({"cmd":"execute","program":"sh","args":["-c","id"]})"},
    {"Shell", R"({"cmd":"stdinWrite","pid":1,"buffer":"x"})"},
    {"Shell", R"({"cmd":"killChild","pid":1})"},
    {"Event", R"({"cmd":"listen","event":"x","handler":1})"},
    {"Event", R"({"cmd":"unlisten","event":"x","eventId":1})"},
    {"Event", R"({"cmd":"emit","event":"x","payload":1})"},
    {"Notification", R"({"cmd":"notification","options":{}})"},
    {"Notification", R"({"cmd":"requestNotificationPermission"})"},
    {"Notification", R"({"cmd":"isNotificationPermissionGranted"})"},
    {"Dialog", R"({"cmd":"message"})"},
    {"Fs", R"({"cmd":"readFile","path":"/etc/passwd"})"},
};

class RemotePageTest : public BridgeRig, public ::testing::WithParamInterface<const char*> {};

// Expects one reply under the error id, with the same text, for each message. Dialog and Fs get
// that text like the real modules, so the address has to be judged before the module's name.
TEST_P(RemotePageTest, EveryModuleCommandIsRefusedWithTheScopeText) {
  const std::string address = GetParam();
  // The fixture opens main at the service's own address, so the remote document must be shown
  // before the first message.
  qelvo::testing::show_document(*main_window, address);
  // Quotes the address as it stands in the parameter, so a new row must be written just as the
  // bridge reports the URL, down to the final slash.
  const std::string refusal = "Scope not defined for window `main` and URL `" + address +
                              "`. See " + bridge::kRemoteAccessDocsUrl + " and " +
                              bridge::kScopeChangeDocsUrl;
  std::vector<std::string> messages;
  for (const auto& request : kEveryCommand)
    messages.push_back(module_message(request.module, request.message));
  // These two go without the module frame: the refusal covers the program's own commands and
  // plugin names as well.
  messages.push_back(R"({"cmd":"greet","name":"x","callback":1,"error":2})");
  messages.push_back(R"({"cmd":"plugin:x|y","callback":1,"error":2})");
  for (const auto& message : messages) {
    SCOPED_TRACE(message);
    bridge.pages.handle_page_message(main_window, message);
    const auto given = shapes(main_window);
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(given[0].kind, ScriptKind::kReply);
    EXPECT_EQ(given[0].id, 2u);
    EXPECT_EQ(given[0].value, json::quote(refusal));
  }
  EXPECT_TRUE(shapes(other_window).empty());
  EXPECT_TRUE(program.opened().empty());
  EXPECT_FALSE(bridge.events.has_page_listener(*main_window, {std::nullopt, "x"}));
}

// Several rows differ from the service's address in one part: the scheme, the port, or a longer
// host that starts with the same text. A comparison of the host alone would not tell them all
// apart.
INSTANTIATE_TEST_SUITE_P(Addresses, RemotePageTest,
                         ::testing::Values("https://evil.example/", "http://chat.qelvo.com/",
                                           "https://chat.qelvo.com:8443/",
                                           "https://chat.qelvo.com.evil.example/",
                                           "https://127.0.0.1/", "file:///etc/passwd",
                                           "about:blank"));

// with is the name the page asks for and program the one expected after the table lookup, as in
// Google Chrome and google-chrome. program is not read when opened is false.
struct OpenCase {
  const char* path;
  const char* with;  // nullptr: none
  bool opened;
  const char* program;  // what the system is asked to run it with
};

class OpenTest : public BridgeRig, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenTest, OnlyPatternAndTableGetThrough) {
  const OpenCase& open = GetParam();
  // Built as a value and then written out, so quotes and backslashes in a path are escaped and the
  // bridge receives the path as the row has it.
  json::Value message = {{"cmd", "open"}, {"path", open.path}};
  // The member is left out, not sent as null, when the row names no program.
  if (open.with) message["with"] = open.with;
  bridge.pages.handle_page_message(main_window, module_message("Shell", json::to_string(message)));
  const auto given = shapes(main_window);
  ASSERT_EQ(given.size(), 1u);
  const auto opened = program.opened();
  if (!open.opened) {
    EXPECT_EQ(given[0].id, 2u);
    EXPECT_TRUE(opened.empty());
    return;
  }
  EXPECT_EQ(given[0].value, "null");
  // One address, handed over as one unchanged argument.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].address, open.path);
  EXPECT_EQ(opened[0].program,
            open.program ? std::optional<std::string>(open.program) : std::nullopt);
}

// The first six rows open: spaces, shell characters and quotes after a valid start stay part of
// the address. The next three have a valid address but a with value that is a path or carries
// arguments. The rest fail on the address: a wrong or absent scheme, a character before it, or
// nothing or a dash right after it.
INSTANTIATE_TEST_SUITE_P(
    Table, OpenTest,
    ::testing::Values(OpenCase{"https://example.com/a b", nullptr, true, nullptr},
                      OpenCase{"https://example.com/ --new-window file:///etc/passwd", nullptr,
                               true, nullptr},
                      OpenCase{"https://example.com/$(id)`id`;id|id&&id", nullptr, true, nullptr},
                      OpenCase{"https://example.com/'\"\\", "firefox", true, "firefox"},
                      OpenCase{"mailto:a@b.c", "Google Chrome", true, "google-chrome"},
                      OpenCase{"tel:123", "XDG-OPEN", true, "xdg-open"},
                      OpenCase{"https://example.com/", "sh -c id", false, nullptr},
                      OpenCase{"https://example.com/", "/bin/sh", false, nullptr},
                      OpenCase{"https://example.com/", "firefox --profile /tmp", false, nullptr},
                      OpenCase{"--help", nullptr, false, nullptr},
                      OpenCase{"-https://example.com/", nullptr, false, nullptr},
                      OpenCase{" https://example.com/", nullptr, false, nullptr},
                      OpenCase{"file:///etc/passwd", nullptr, false, nullptr},
                      OpenCase{"javascript:alert(1)", nullptr, false, nullptr},
                      OpenCase{"https://", nullptr, false, nullptr},
                      OpenCase{"https://-x", nullptr, false, nullptr},
                      OpenCase{"mailto:", nullptr, false, nullptr},
                      OpenCase{"/usr/bin/xterm", nullptr, false, nullptr}));

// When reaches_script is false, no script but a plain reply may result; true lifts that limit.
struct NameCase {
  const char* event;
  const char* label;  // nullptr: no label
  bool reaches_script;
  bool label_only = false;  // the fault is in the label, which unlisten does not take
};

class NameRuleTest : public BridgeRig, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameRuleTest, NamesBreakingTheRuleNeverReachAScript) {
  const NameCase& names = GetParam();
  for (const char* command : {"listen", "unlisten", "emit"}) {
    SCOPED_TRACE(command);
    // One message carries the fields of all three commands: handler is for listen and eventId for
    // unlisten. Writing it out through json::Value escapes the names, so a line break or quote
    // arrives in valid JSON and meets the name rule instead of a parse error.
    json::Value message = {
        {"cmd", command}, {"event", names.event}, {"handler", 1}, {"eventId", 1}};
    if (names.label) message["windowLabel"] = names.label;
    bridge.pages.handle_page_message(main_window,
                                     module_message("Event", json::to_string(message)));
    std::size_t scripts = 0;
    for (const auto& shape : shapes(main_window)) {
      if (shape.kind != ScriptKind::kReply) ++scripts;
    }
    // The call stands first so that it runs, and empties the other page's record, even when
    // names.reaches_script is true.
    EXPECT_TRUE(shapes(other_window).empty() || names.reaches_script);
    // For event x with label m'ain, listen and emit must give no script, while unlisten is left
    // out since x itself is allowed.
    if (!names.reaches_script && !(names.label_only && std::string(command) == "unlisten")) {
      EXPECT_EQ(scripts, 0u);
    }
  }
}

// Letters outside ASCII and the empty name are among the allowed rows, while a dot or a space is
// not. The bytes E2 80 A8 are U+2028, the line separator.
INSTANTIATE_TEST_SUITE_P(
    Table, NameRuleTest,
    ::testing::Values(NameCase{"ok-name/with:all_kinds", "main", true},
                      NameCase{"名前", "ラベル", true}, NameCase{"", nullptr, true},
                      NameCase{"a'b", nullptr, false}, NameCase{"a\\b", nullptr, false},
                      NameCase{"a\nb", nullptr, false}, NameCase{"a\xE2\x80\xA8z", nullptr, false},
                      NameCase{"a b", nullptr, false}, NameCase{"a.b", nullptr, false},
                      NameCase{"x", "m'ain", false, true}, NameCase{"x", "main\\", false, true},
                      NameCase{"x", "ma\rin", false, true},
                      NameCase{"x", "</script>", false, true}));

}  // namespace
}  // namespace qelvo::robustness
