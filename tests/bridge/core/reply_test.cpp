/*
 * Checks the script that carries an answer back to a page and the handle that sends it. The first
 * tests compare reply_script's text with an independently built copy, covering plain JSON
 * arguments and the JSON.parse form used for large objects and arrays. The handle tests open a
 * window in a fake program and count the scripts it receives, since a handle and its copies may
 * answer just once between them.
 */
#include "bridge/reply.h"

#include <gtest/gtest.h>

#include <thread>

#include "bridge/names.h"
#include "bridge_fixture.h"
#include "settings/app_settings.h"

namespace qelvo::bridge {
namespace {

// The comparison is of the whole text, including the leading line break and the indentation. For
// id 42 the callback is window["_42"], tested before it is called so that a reloaded page only
// logs a warning.
std::string expected_script(uint64_t id, const std::string& argument) {
  const std::string callback = "window[\"_" + std::to_string(id) + "\"]";
  return "\n    if (" + callback + ") { " + callback + "(" + argument +
         ") } else { console.warn(\"" + kShellTag + " Couldn't find callback id " +
         std::to_string(id) + " in window. This happens when the app is reloaded while " +
         kNativeSideName + " is running an asynchronous operation.\") }";
}

TEST(ReplyScript, SmallValuesGoInAsTheirJsonText) {
  const std::pair<json::Value, std::string> cases[] = {
      {json::Value("Hello, \"World\"\n"), R"("Hello, \"World\"\n")"},
      {json::Value(42), "42"},
      {json::Value(nullptr), "null"},
      {json::Value(false), "false"},
      {json::Value::parse(R"({"b":1,"a":[1,2]})"), R"({"b":1,"a":[1,2]})"},
  };
  for (const auto& [value, argument] : cases) {
    EXPECT_EQ(reply_script(42, value), expected_script(42, argument));
  }
}

TEST(ReplyScript, LargeObjectsGoThroughJsonParseWithQuotesAndBackslashesEscaped) {
  json::Value big = json::Value::object();
  big["text"] = std::string(20'000, 'x') + "it's a \\ \"quote\"";
  const std::string json = json::to_string(big);
  std::string escaped;
  for (char c : json) {
    // The JSON text is placed inside a single-quoted literal, so its own backslashes must be
    // doubled. One backslash in the value is two in the JSON and four in the script, while a
    // double quote ends up with two backslashes before it.
    if (c == '\'' || c == '\\') escaped += '\\';
    escaped += c;
  }
  EXPECT_EQ(reply_script(7, big), expected_script(7, "JSON.parse('" + escaped + "')"));
}

TEST(ReplyScript, LargeStringsStayPlainLiterals) {
  // Well over the threshold, yet still not wrapped: size matters only for values that are not
  // strings.
  const std::string text(20'000, 'y');
  EXPECT_EQ(reply_script(7, json::Value(text)), expected_script(7, "\"" + text + "\""));
}

TEST(ReplyScript, TheThresholdIsOver10240Bytes) {
  // An array whose JSON text is exactly 10,240 bytes stays plain.
  json::Value at_limit = json::Value::array({std::string(10'236, 'a')});
  ASSERT_EQ(json::to_string(at_limit).size(), 10'240u);
  EXPECT_EQ(reply_script(1, at_limit).find("JSON.parse"), std::string::npos);
  json::Value over = json::Value::array({std::string(10'237, 'a')});
  EXPECT_NE(reply_script(1, over).find("JSON.parse('[\""), std::string::npos);
}

class ReplyHandleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto settings = build_app_settings("https://chat.qelvo.com/");
    ASSERT_TRUE(settings);
    program_ = std::make_unique<testing::FakeProgram>(std::move(settings).value());
    window_ = program_->open("main", "https://chat.qelvo.com/");
  }
  std::unique_ptr<testing::FakeProgram> program_;
  std::shared_ptr<shell::Window> window_;
};

TEST_F(ReplyHandleTest, IsConsumedByItsFirstUseAcrossCopies) {
  const ReplyHandle reply(window_, 1, 2);
  const ReplyHandle copy = reply;
  copy.reject(json::Value("first"));
  reply.resolve(json::Value("second"));
  copy.reject(json::Value("third"));
  ASSERT_EQ(program_->page().scripts().size(), 1u);
  EXPECT_EQ(program_->page().scripts()[0], reply_script(2, json::Value("first")));
  // True although this handle's own call was dropped: the copy had already used the state they
  // share.
  EXPECT_TRUE(reply.used());
}

TEST_F(ReplyHandleTest, ShellErrorsArriveAsTheirText) {
  ReplyHandle(window_, 1, 2)
      .reject(shell::ShellError{shell::ShellErrorKind::kNoSuchWindow, {}, {}, {}});
  EXPECT_EQ(program_->page().scripts().at(0),
            reply_script(2, json::Value("webview not found: invalid label or it was closed")));
}

TEST_F(ReplyHandleTest, OnlyOneOfManyThreadsAnswers) {
  const ReplyHandle reply(window_, 1, 2);
  std::vector<std::thread> threads;
  // Captures i by value because the loop goes on changing it while the threads run. Which value
  // wins is left open, so only the number of scripts is checked.
  for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { reply.resolve(json::Value(i)); });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(program_->page().scripts().size(), 1u);
}

}  // namespace
}  // namespace qelvo::bridge
