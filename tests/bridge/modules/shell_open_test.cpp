/*
 * Checks which addresses and program names the Shell open command lets through, and what the page
 * is told when it does not. A request goes through the dispatcher to FakeHost::open_external,
 * which records the call in host.opened, so a test sees both the answer and whether an open was
 * attempted. The checks have a fixed order: the program name, the pattern, the NUL check, and then
 * the host. The last two tests look up program names directly and open an address without a reply.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/modules/shell_open.h"
#include "modules_fixture.h"

namespace qelvo::bridge {
namespace {

using modules_testing::Answer;
using modules_testing::ModulesTest;

// Ends with the text of the pattern that FakeHost's constructor compiles, so the two have to be
// changed together.
const std::string kPatternFailure =
    "shell error: failed to open: Scoped command argument at position 0 was found, but failed "
    "regex validation ^((mailto:\\w+)|(tel:\\w+)|(https?://\\w+)).+";

struct OpenCase {
  json::Value message;
  // Null when the address is opened.
  json::Value refusal;
  // The name the host should receive after the lookup, not the one sent. It is compared only in
  // rows without a refusal.
  std::optional<std::string> program;
};

// A null program leaves the member out altogether. The last row of the table below is therefore
// written by hand, as it needs an explicit null in the message.
json::Value open_message(const std::string& path, const json::Value& with = nullptr) {
  json::Value message = {{"cmd", "open"}, {"path", path}};
  if (!with.is_null()) message["with"] = with;
  return message;
}

TEST_F(ModulesTest, OpensOnlyWhatTheChecksAllowInTheirOrder) {
  const std::vector<OpenCase> cases = {
      {open_message("https://chat.qelvo.com/pricing?x=1"), nullptr, std::nullopt},
      {open_message("http://example.org"), nullptr, std::nullopt},
      {open_message("https://ab"), nullptr, std::nullopt},
      {open_message("mailto:ab"), nullptr, std::nullopt},
      {open_message("tel:12"), nullptr, std::nullopt},
      {open_message("https://\xE4\xBE\x8B\xE5\xAD\x90.cn"), nullptr, std::nullopt},
      {open_message("https://a"), kPatternFailure, std::nullopt},
      {open_message("HTTPS://example.com"), kPatternFailure, std::nullopt},
      {open_message("ftp://example.com"), kPatternFailure, std::nullopt},
      {open_message("file:///etc/passwd"), kPatternFailure, std::nullopt},
      {open_message("javascript:alert(1)"), kPatternFailure, std::nullopt},
      {open_message(" https://example.com"), kPatternFailure, std::nullopt},
      {open_message("https://\nexample.com"), kPatternFailure, std::nullopt},
      // The pattern lets a zero through; the system call would not.
      {open_message(std::string("https://ab\0cd", 13)),
       "shell error: failed to open: Scoped shell IO error: path contains NUL byte(s)",
       std::nullopt},
      {open_message(std::string("\0https://ab", 11)), kPatternFailure, std::nullopt},
      // Named programs, after lower-casing.
      {open_message("https://ab", "FireFox"), nullptr, "firefox"},
      {open_message("https://ab", "Google Chrome"), nullptr, "google-chrome"},
      {open_message("https://ab", "chrome"), nullptr, "google-chrome"},
      {open_message("https://ab", "XDG-OPEN"), nullptr, "xdg-open"},
      {open_message("https://ab", "Safari"), nullptr, "safari"},
      // An unknown program is named as sent, before the address is looked at.
      {open_message("ftp://example.com", "edge"), "unknown program name: edge", std::nullopt},
      {open_message("https://ab", "EDGE"), "unknown program name: EDGE", std::nullopt},
      {open_message("https://ab", "google-chrome"), "unknown program name: google-chrome",
       std::nullopt},
      {open_message("https://ab", ""), "unknown program name: ", std::nullopt},
      {{{"cmd", "open"}, {"path", "https://ab"}, {"with", nullptr}}, nullptr, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(json::to_string(c.message));
    // The host appends to this list on every open, so it is emptied for each row to make the size
    // check hold.
    host.opened.clear();
    const Answer answer = ask("Shell", json::to_string(c.message));
    if (c.refusal.is_null()) {
      EXPECT_TRUE(answer.resolved);
      EXPECT_EQ(answer.value, nullptr);
      ASSERT_EQ(host.opened.size(), 1u);
      EXPECT_EQ(host.opened[0].address, c.message["path"].get<std::string>());
      EXPECT_EQ(host.opened[0].program, c.program);
    } else {
      EXPECT_FALSE(answer.resolved);
      EXPECT_EQ(answer.value, c.refusal);
      EXPECT_TRUE(host.opened.empty());
    }
  }
}

TEST_F(ModulesTest, ReportsAFailedOpenWithTheSystemsText) {
  // The address passes the pattern, so the failure comes from the host alone, and its text must
  // follow the fixed prefix word for word.
  host.open_error = "The system cannot find the file specified. (os error 2)";
  const Answer answer = ask("Shell", R"({"cmd":"open","path":"https://example.com"})");
  EXPECT_FALSE(answer.resolved);
  EXPECT_EQ(answer.value,
            "shell error: failed to open: Scoped shell IO error: The system cannot find the file "
            "specified. (os error 2)");
}

TEST_F(ModulesTest, WithoutAPatternEveryAddressPassesToTheNulCheck) {
  host.mutable_settings().open_scope.open_pattern.reset();
  EXPECT_EQ(ask("Shell", R"({"cmd":"open","path":"ftp://x"})").value, nullptr);
  EXPECT_EQ(ask("Shell", R"({"cmd":"open","path":"a\u0000"})").value,
            "shell error: failed to open: Scoped shell IO error: path contains NUL byte(s)");
  // One entry after two requests: the address with the zero byte was stopped before the host was
  // called.
  ASSERT_EQ(host.opened.size(), 1u);
  EXPECT_EQ(host.opened[0].address, "ftp://x");
}

// The Kelvin sign's bytes stand in a literal of their own because D and E are hex digits and would
// be read as part of the escape before them. R is not one, so the other name needs no split.
TEST(ProgramNames, LowerCaseFullyBeforeLookingUp) {
  // The Kelvin sign lower-cases to an ASCII "k".
  EXPECT_EQ(program_for("\xE2\x84\xAA"
                        "DE-OPEN"),
            "kde-open");
  // U+0130 lower-cases to "i" and a combining dot, which names nothing.
  EXPECT_EQ(program_for("F\xC4\xB0REFOX"), std::nullopt);
  EXPECT_EQ(program_for("GNOME-OPEN"), "gnome-open");
  // The name is not trimmed, so a trailing space is enough to make the lookup fail.
  EXPECT_EQ(program_for("firefox "), std::nullopt);
}

// A scheme the web view cannot show, followed in the window, meets the same
// checks as the page's own Shell "open"; there is nobody to answer.
TEST_F(ModulesTest, AnAddressTheWindowCannotShowOpensUnderShellOpensChecks) {
  const struct {
    const char* address;
    bool opened;
  } cases[] = {
      {"mailto:ab@qelvo.com", true}, {"tel:12345", true},
      {"sms:12345", false},           // outside the pattern
      {"MAILTO:ab", false},           // letters match in case
      {"mailto:?subject=hi", false},  // no address: \w needs a word character first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    host.opened.clear();
    // Taken before the call so that the last check can show that no script reached the page,
    // whether the address was opened or not.
    const auto scripts_before = main_page->scripts().size();
    dispatcher.open_without_answer(c.address);
    // Waits for tasks the host may have put on threads, so that host.opened is not read while one
    // is still running.
    host.join_tasks();
    if (c.opened) {
      ASSERT_EQ(host.opened.size(), 1u);
      EXPECT_EQ(host.opened[0].address, c.address);
      EXPECT_EQ(host.opened[0].program, std::nullopt);
    } else {
      EXPECT_TRUE(host.opened.empty());
    }
    EXPECT_EQ(main_page->scripts().size(), scripts_before);
  }
}

}  // namespace
}  // namespace qelvo::bridge
