/*
 * Puts questions to the "Window" module as JSON commands and compares the answers with the state
 * of a fake native window. The fixture gives the main page a known state, manage() builds the
 * command text, and ask() returns an Answer that says whether the request resolved and with what
 * value. The tests then vary one side at a time: the window's state, the label that picks the
 * target, or the way the host's UI thread treats the posted question. The host and its main page
 * come from the base fixture.
 */
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "modules_fixture.h"

namespace qelvo::bridge {
namespace {

using modules_testing::Answer;
using modules_testing::FakeNativeWindow;
using modules_testing::ModulesTest;
using modules_testing::UiMode;

// The label member is pasted in as raw JSON, so it must be empty or a whole member with its
// trailing comma. Type "title" with "label":"main", gives
// {"cmd":"manage","data":{"label":"main","cmd":{"type":"title"}}}.
std::string manage(const std::string& type, const std::string& label_member = "") {
  return R"({"cmd":"manage","data":{)" + label_member + R"("cmd":{"type":")" + type + R"("}}})";
}

class WindowManageTest : public ModulesTest {
 protected:
  // The flags alternate and inner differs from outer (16 wider, 39 taller), so a query wired to
  // its neighbour's value gives a wrong answer.
  WindowManageTest() {
    FakeNativeWindow& page = *main_page;
    page.scale = 1.5;
    page.inner_pos = {-8, 31};
    page.outer_pos = {-16, 0};
    page.inner = {1920, 1200};
    page.outer = {1936, 1239};
    page.fullscreen = false;
    page.minimized = true;
    page.maximized = false;
    page.focused = true;
    page.decorated = false;
    page.resizable = true;
    page.maximizable = false;
    page.minimizable = true;
    page.closable = false;
    page.visible = true;
    page.caption = "QelvoChat \xE2\x80\x94 \xE8\x81\x8A\xE5\xA4\xA9";
    shell::MonitorInfo left{"DP-1", {2560, 1440}, {-2560, 0}, 1.25};
    shell::MonitorInfo right{std::nullopt, {1920, 1080}, {0, 0}, 1.0};
    page.current = left;
    // An empty optional must be answered as null, even though one of the monitors sits at the
    // origin.
    page.primary = std::nullopt;
    page.monitors = {left, right};
    page.colour_theme = shell::Theme::kDark;
  }
};

// Compared as compact text, so member order counts.
TEST_F(WindowManageTest, AnswersEachQueryFromTheWindowLayer) {
  const std::string left =
      R"({"name":"DP-1","size":{"width":2560,"height":1440},"position":{"x":-2560,"y":0},)"
      R"("scaleFactor":1.25})";
  // A monitor without a name keeps its "name" member with null, and a whole scale factor prints as
  // 1.0, not 1.
  const std::string right =
      R"({"name":null,"size":{"width":1920,"height":1080},"position":{"x":0,"y":0},)"
      R"("scaleFactor":1.0})";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"scaleFactor", "1.5"},
      {"innerPosition", R"({"x":-8,"y":31})"},
      {"outerPosition", R"({"x":-16,"y":0})"},
      {"innerSize", R"({"width":1920,"height":1200})"},
      {"outerSize", R"({"width":1936,"height":1239})"},
      {"isFullscreen", "false"},
      {"isMinimized", "true"},
      {"isMaximized", "false"},
      {"isFocused", "true"},
      {"isDecorated", "false"},
      {"isResizable", "true"},
      {"isMaximizable", "false"},
      {"isMinimizable", "true"},
      {"isClosable", "false"},
      {"isVisible", "true"},
      {"title", "\"QelvoChat \xE2\x80\x94 \xE8\x81\x8A\xE5\xA4\xA9\""},
      {"currentMonitor", left},
      {"primaryMonitor", "null"},
      {"availableMonitors", "[" + left + "," + right + "]"},
      {"theme", R"("dark")"},
  };
  for (const auto& [type, expected] : cases) {
    SCOPED_TRACE(type);
    const Answer answer = ask("Window", manage(type));
    EXPECT_TRUE(answer.resolved);
    EXPECT_EQ(json::to_string(answer.value), expected);
  }
}

TEST_F(WindowManageTest, AnswersNoMonitorsAndTheLightTheme) {
  main_page->current = std::nullopt;
  main_page->monitors.clear();
  main_page->colour_theme = shell::Theme::kLight;
  EXPECT_EQ(ask("Window", manage("currentMonitor")).value, nullptr);
  // Compared as text to show that an empty list stays an array and does not become null.
  EXPECT_EQ(json::to_string(ask("Window", manage("availableMonitors")).value), "[]");
  EXPECT_EQ(ask("Window", manage("theme")).value, "light");
}

TEST_F(WindowManageTest, ChoosesTheTargetByLabel) {
  auto [second, second_page] = host.open("second");
  second_page->caption = "Second";
  // A missing, null or empty label falls back to the caller, here the main window. Labels match by
  // exact case, so "Main" fails just as an unknown label does.
  const std::vector<std::pair<std::string, Answer>> cases = {
      {"", {true, main_page->caption}},
      {R"("label":null,)", {true, main_page->caption}},
      {R"("label":"",)", {true, main_page->caption}},
      {R"("label":"main",)", {true, main_page->caption}},
      {R"("label":"second",)", {true, "Second"}},
      {R"("label":"other",)", {false, "webview not found: invalid label or it was closed"}},
      {R"("label":"Main",)", {false, "webview not found: invalid label or it was closed"}},
  };
  for (const auto& [label, expected] : cases) {
    SCOPED_TRACE(label);
    const Answer answer = ask("Window", manage("title", label));
    EXPECT_EQ(answer.resolved, expected.resolved);
    EXPECT_EQ(answer.value, expected.value);
  }
  // Without a label the caller is the target, whichever window that is.
  EXPECT_EQ(ask("Window", manage("title"), second).value, "Second");
}

TEST_F(WindowManageTest, ReportsQuestionsTheUiThreadCannotTakeOrDoesNotAnswer) {
  const std::string no_answer = "runtime error: failed to receive message from webview";
  const std::string not_sent = "runtime error: failed to send message to the webview";

  // A question that could not be posted gets the "send" error; one that was posted but never
  // answered gets the "receive" error.
  host.ui_mode = UiMode::kRefuse;
  EXPECT_EQ(ask("Window", manage("innerSize")).value, not_sent);

  // The task is accepted, then thrown away unrun.
  host.ui_mode = UiMode::kDrop;
  EXPECT_EQ(ask("Window", manage("innerSize")).value, no_answer);

  // The window goes while the question waits.
  host.ui_mode = UiMode::kRun;
  // Tasks must run again here, so that the closed window alone is what prevents the answer.
  auto [second, second_page] = host.open("second");
  host.close_before_running = second;
  const Answer answer = ask("Window", manage("isVisible", R"("label":"second",)"));
  EXPECT_FALSE(answer.resolved);
  EXPECT_EQ(answer.value, no_answer);
}

// The task really waits on another thread for the UI thread's answer.
TEST_F(WindowManageTest, WaitsForTheUiThreadToAnswer) {
  host.ui_mode = UiMode::kQueue;
  host.spawn_on_threads = true;
  // Started before ask(), which holds this thread until the answer comes; the queued question
  // needs another thread to run it.
  std::thread ui([this] { host.run_posted(); });
  const Answer answer = ask("Window", manage("outerSize"));
  // Joined before the checks, since destroying a thread that is still joinable ends the process.
  ui.join();
  EXPECT_TRUE(answer.resolved);
  EXPECT_EQ(json::to_string(answer.value), R"({"width":1936,"height":1239})");
}

}  // namespace
}  // namespace qelvo::bridge
