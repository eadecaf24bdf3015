// Hostile and malformed page messages: each gets exactly the answer listed,
// and nothing else in the program changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/names.h"
#include "robustness_fixture.h"

namespace qelvo::robustness {
namespace {

using bridge::kModuleField;

// Decides what the test looks for: a console error script, a reply under an id other than 2, or a
// reply under 2, which is the error id in the rejected rows.
enum class Answer { kConsoleError, kResolved, kRejected };

// One row of the table. message is a std::string so that it can hold a raw NUL byte, and value is
// compared as JSON text, so a string there includes its own quotes.
struct BadInput {
  const char* name;
  std::string message;
  Answer answer;
  // The answer as JSON: the console error's text, or the callback's value.
  std::string value;
};

// Gives depth opening brackets and as many closing ones: nested(2) is [[]]. Inside a message the
// outer object adds one level, so nested(126) makes 127.
std::string nested(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

// Splices members in unescaped, so a row can hold JSON that a serializer would not write. They
// need no comma at either end and must not be empty. The text before them is 15 characters long,
// which fixes the columns in the error texts: "name":"x","n":1e400 adds 20, so the number ends at
// column 35.
std::string greet_with(const std::string& members) {
  return R"({"cmd":"greet",)" + members + R"(,"callback":1,"error":2})";
}

std::vector<BadInput> bad_inputs() {
  const std::string hello = "Hello, ";
  const std::string tail = "! You've been greeted from C++!";
  // Messages whose JSON or ids cannot be read expect a console error with the position; a bad
  // event name or window label is judged after reading, so it expects a reply under the error id.
  // In the first row 45 characters precede the brackets, so column 172 is the 127th bracket, which
  // the outer object makes level 128. 2^64 does not fit 64 unsigned bits and is read as floating
  // point, while 2^64-1 still fits.
  return {
      {"nesting 100,000 deep inside a message",
       R"({"cmd":"greet","callback":1,"error":2,"deep":)" + nested(100000) + "}",
       Answer::kConsoleError, R"("JSON error: recursion limit exceeded at line 1 column 172")"},
      {"127 levels are still read",
       R"({"cmd":"greet","name":"x","callback":1,"error":2,"deep":)" + nested(126) + "}",
       Answer::kResolved, json::quote(hello + "x" + tail)},
      {"unpaired leading surrogate", greet_with(R"("name":"\ud800")"), Answer::kConsoleError,
       R"("JSON error: unexpected end of hex escape at line 1 column 30")"},
      {"unpaired trailing surrogate", greet_with(R"("name":"\udc00x")"), Answer::kConsoleError,
       R"("JSON error: lone leading surrogate in hex escape at line 1 column 29")"},
      {"surrogate pair", greet_with(R"("name":"\ud83d\ude00")"), Answer::kResolved,
       json::quote(hello + "\xF0\x9F\x98\x80" + tail)},
      {"U+FFFD as the engine hands over a lone surrogate", greet_with("\"name\":\"\xEF\xBF\xBD\""),
       Answer::kResolved, json::quote(hello + "\xEF\xBF\xBD" + tail)},
      {"escaped NUL inside a string", greet_with(R"("name":"a\u0000b")"), Answer::kResolved,
       json::quote(hello + std::string("a\0b", 3) + tail)},
      {"raw NUL inside a string", greet_with(std::string("\"name\":\"a\0b\"", 11)),
       Answer::kConsoleError,
       R"("JSON error: control character (\\u0000-\\u001F) found while parsing a string at line 1 column 25")"},
      {"callback id 2^64", R"({"cmd":"greet","callback":18446744073709551616,"error":2})",
       Answer::kConsoleError,
       R"("JSON error: invalid type: floating point `1.8446744073709552e19`, expected u64 at line 1 column 46")"},
      {"callback id 2^64-1",
       R"({"cmd":"greet","name":"x","callback":18446744073709551615,"error":2})", Answer::kResolved,
       json::quote(hello + "x" + tail)},
      {"negative error id", R"({"cmd":"greet","callback":1,"error":-1})", Answer::kConsoleError,
       R"("JSON error: invalid value: integer `-1`, expected u64 at line 1 column 38")"},
      {"number beyond a double", greet_with(R"("name":"x","n":1e400)"), Answer::kConsoleError,
       R"("JSON error: number out of range at line 1 column 35")"},
      {"number below a double's smallest", greet_with(R"("name":"x","n":1e-400)"),
       Answer::kResolved, json::quote(hello + "x" + tail)},
      {"duplicate cmd", R"({"cmd":"greet","cmd":"other","callback":1,"error":2})",
       Answer::kConsoleError, R"("JSON error: duplicate field `cmd` at line 1 column 20")"},
      {"duplicate payload member keeps the first", greet_with(R"("name":"a","name":"b")"),
       Answer::kResolved, json::quote(hello + "a" + tail)},
      {"duplicate module field",
       R"({"cmd":"qelvo",")" + std::string(kModuleField) + R"(":"App",")" + kModuleField +
           R"(":"App","callback":1,"error":2})",
       Answer::kConsoleError,
       R"("JSON error: duplicate field `__qelvoModule` at line 1 column 52")"},
      {"event name with a quote",
       module_message("Event", R"({"cmd":"listen","event":"x'];alert(1);//","handler":9})"),
       Answer::kRejected,
       json::quote("Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.")},
      {"window label with a line break",
       module_message("Event", R"({"cmd":"emit","event":"x","windowLabel":"a\nb"})"),
       Answer::kRejected,
       json::quote(
           "Window label must include only alphanumeric characters, `-`, `/`, `:` and `_`.")},
  };
}

// Takes its parameter through WithParamInterface because BridgeRig already derives from
// ::testing::Test. GoogleTest builds a new fixture for each row, so no listener carries over.
class BadInputTest : public BridgeRig, public ::testing::WithParamInterface<BadInput> {};

TEST_P(BadInputTest, GetsItsAnswerAndChangesNothingElse) {
  const BadInput& input = GetParam();
  bridge.pages.handle_page_message(main_window, input.message);

  // shapes empties the page's record as it reads, so the result is kept here. No queue is run
  // first: the answer must be there when the call returns.
  const auto given = shapes(main_window);
  ASSERT_EQ(given.size(), 1u);
  const ScriptShape& shape = given[0];
  switch (input.answer) {
    case Answer::kConsoleError:
      EXPECT_EQ(shape.kind, ScriptKind::kConsoleError);
      break;
    case Answer::kResolved:
      EXPECT_EQ(shape.kind, ScriptKind::kReply);
      // Not compared with 1, because the row with callback id 2^64-1 is answered under that id.
      EXPECT_NE(shape.id, 2u);
      break;
    case Answer::kRejected:
      EXPECT_EQ(shape.kind, ScriptKind::kReply);
      EXPECT_EQ(shape.id, 2u);
      break;
  }
  EXPECT_EQ(shape.value, input.value);

  // Nothing else: no other page touched, nothing opened, nothing queued,
  // no listener recorded.
  EXPECT_TRUE(shapes(other_window).empty());
  EXPECT_TRUE(program.opened().empty());
  EXPECT_EQ(program.posted_count(), 0u);
  // x is the event of the emit row and the other name comes from the listen row. The lookup gives
  // no window label, as neither does that listen.
  for (const auto& event : {"x", "x'];alert(1);//"}) {
    EXPECT_FALSE(bridge.events.has_page_listener(*main_window, {std::nullopt, event}));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, BadInputTest, ::testing::ValuesIn(bad_inputs()),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names and needs them unique, so callback id 2^64-1 becomes
                           // callback_id_2_64_1. Two rows whose names differ only in punctuation
                           // would clash.
                           std::string name;
                           for (const char c : std::string(info.param.name)) {
                             // The cast matters where char is signed: std::isalnum is undefined
                             // for negative values other than EOF, which bytes outside ASCII would
                             // give.
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

class FloodTest : public BridgeRig {};

TEST_F(FloodTest, MessageOf64MegabytesIsCarriedWhole) {
  // 64 * 2^20 is 67,108,864 bytes. The letter a needs no JSON escape, so the payload grows only by
  // its two quotes, the + 2 below.
  const std::string blob(64u << 20, 'a');
  bridge.pages.handle_page_message(
      main_window,
      module_message("Event", R"({"cmd":"emit","event":"big","payload":")" + blob + R"("})"));
  // The other page hears the event with the whole payload; the sender gets
  // the event too and then its null answer.
  const auto heard = shapes(other_window);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].value.size(), blob.size() + 2);
  const auto own = shapes(main_window);
  ASSERT_EQ(own.size(), 2u);
  EXPECT_EQ(own[0].kind, ScriptKind::kDelivery);
  EXPECT_EQ(own[1].kind, ScriptKind::kReply);
  EXPECT_EQ(own[1].value, "null");
}

TEST_F(FloodTest, TenThousandRequestsInFlightAreEachAnsweredOnce) {
  program.tasks = StandInProgram::Tasks::kDefer;
  constexpr int kRequests = 10000;
  for (int i = 0; i < kRequests; ++i) {
    // Built by hand because module_message fixes the ids at 1 and 2. Request 3 gets callback 6 and
    // error 7, so an even id means success and half of it is the request's number.
    const std::string message =
        R"({"cmd":"qelvo",")" + std::string(kModuleField) +
        R"(":"Notification","message":{"cmd":"isNotificationPermissionGranted"},"callback":)" +
        std::to_string(2 * i) + R"(,"error":)" + std::to_string(2 * i + 1) + "}";
    bridge.pages.handle_page_message(main_window, message);
  }
  EXPECT_TRUE(shapes(main_window).empty());
  EXPECT_EQ(program.run_spawned(), static_cast<std::size_t>(kRequests));
  const auto answers = shapes(main_window);
  ASSERT_EQ(answers.size(), static_cast<std::size_t>(kRequests));
  std::vector<bool> seen(kRequests, false);
  for (const auto& answer : answers) {
    ASSERT_EQ(answer.id % 2, 0u);
    // Must hold before the id is used as an index into seen. With as many answers as requests and
    // no number seen twice, none is left out.
    ASSERT_LT(answer.id / 2, static_cast<std::uint64_t>(kRequests));
    EXPECT_FALSE(seen[answer.id / 2]);
    seen[answer.id / 2] = true;
    EXPECT_EQ(answer.value, "false");
  }
}

TEST_F(FloodTest, WindowQueryRacingTheWindowsCloseGetsNoAnswerText) {
  program.ui = StandInProgram::Ui::kQueue;
  program.tasks = StandInProgram::Tasks::kThreads;
  bridge.pages.handle_page_message(
      other_window,
      module_message("Window",
                     R"({"cmd":"manage","data":{"label":"main","cmd":{"type":"innerSize"}}})"));
  // The question waits on the UI queue while the asked window goes.
  while (program.posted_count() == 0) std::this_thread::yield();
  program.close(main_window);
  program.run_posted();
  // Waits for the task to end so that its answer is in the queue; without this the next run could
  // come too early and find nothing.
  program.join_tasks();
  program.run_posted();  // the answer itself
  const auto answers = shapes(other_window);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].id, 2u);
  EXPECT_EQ(answers[0].value, R"("runtime error: failed to receive message from webview")");
}

TEST_F(FloodTest, RepliesAndEventsForAClosedWindowAreDropped) {
  program.ui = StandInProgram::Ui::kQueue;
  const bridge::ReplyHandle reply(main_window, 1, 2);
  bridge.pages.handle_page_message(
      main_window, module_message("Event", R"({"cmd":"listen","event":"ping","handler":5})"));
  program.run_posted();
  ASSERT_TRUE(bridge.events.has_page_listener(*main_window, {std::nullopt, "ping"}));
  program.close(main_window);

  // Sent after the close, from the UI thread and from the queue.
  reply.resolve(json::Value(1));
  EXPECT_TRUE(bridge.events.emit_to_all(*other_window, "ping", json::Value(2)));
  EXPECT_TRUE(bridge.events.emit_from_window(*other_window, "ping", std::nullopt));
  program.run_posted();
  // With native() null, shapes(main_window) must not be called from here on, as page()
  // dereferences that pointer.
  EXPECT_EQ(main_window->native(), nullptr);
  EXPECT_TRUE(reply.used());
  // Only the sender's own page heard its emit_to_all.
  const auto heard = shapes(other_window);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].kind, ScriptKind::kDelivery);
}

TEST_F(FloodTest, EmitStormReachesEveryListeningPageInOrder) {
  bridge.pages.handle_page_message(
      other_window, module_message("Event", R"({"cmd":"listen","event":"storm","handler":5})"));
  // Throws away the scripts the listen itself gave, which would otherwise be counted with the
  // events below.
  shapes(other_window);
  constexpr int kEmits = 20000;
  for (int i = 0; i < kEmits; ++i) {
    bridge.pages.handle_page_message(
        main_window,
        module_message("Event",
                       R"({"cmd":"emit","event":"storm","windowLabel":"other","payload":)" +
                           std::to_string(i) + "}"));
  }
  const auto heard = shapes(other_window);
  ASSERT_EQ(heard.size(), static_cast<std::size_t>(kEmits));
  // The payload is the loop number, so a lost, repeated or reordered event shows at its index.
  // ASSERT leaves the test at the first mismatch instead of reporting thousands.
  for (int i = 0; i < kEmits; ++i) ASSERT_EQ(heard[i].value, std::to_string(i));
  EXPECT_EQ(shapes(main_window).size(), static_cast<std::size_t>(kEmits));  // the null answers
}

}  // namespace
}  // namespace qelvo::robustness
