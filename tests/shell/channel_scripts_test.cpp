// The Linux web view's own scripts, run in Node: where the channel's secret
// lives, and the page world's guard against an opener's changed built-ins.
// What they do in the engine is checked end to end (tests/e2e).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell/gtk/ipc_script.h"
#include "shell/gtk/popup_mark.h"

namespace qelvo::shell::gtk {
namespace {

// Runs `script` in Node (or only checks it, with "--check"); its exit status.
int run_in_node(const std::string& script, const std::string& option = "") {
  const auto file = std::filesystem::temp_directory_path() /
                    ("qelvo_channel_script_" + std::to_string(::getpid()) + ".js");
  std::ofstream(file, std::ios::binary) << script;
  const std::string command = std::string("\"") + QELVO_NODE_EXECUTABLE + "\" " + option + " \"" +
                              file.string() + "\" >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  std::filesystem::remove(file);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(LinuxChannelScripts, OnlyTheChannelsOwnWorldHoldsTheSecret) {
  const std::string channel = linux_ipc_script("5ec7e7", "ipc", "Agent/1");
  const std::string page = page_ipc_script();
  for (const auto& script : {channel, page}) {
    EXPECT_EQ(script.find("__QELVO_CONST_"), std::string::npos) << script;
  }
  // Declared inside the function expression, and nowhere else.
  const size_t declared = channel.find("const secret = \"5ec7e7\";");
  ASSERT_NE(declared, std::string::npos);
  EXPECT_LT(channel.find("(function () {"), declared);
  EXPECT_EQ(channel.find("5ec7e7", declared + 20), std::string::npos);
  EXPECT_EQ(page.find("5ec7e7"), std::string::npos);
  EXPECT_EQ(page.find("messageHandlers"), std::string::npos);
}

TEST(LinuxChannelScripts, ParseAsJavaScript) {
  for (const auto& script :
       {linux_ipc_script("s\"e\\c", "ipc", "A \"quoted\"\\agent\n"), page_ipc_script()}) {
    EXPECT_EQ(run_in_node(script, "--check"), 0) << script;
  }
}

// The popup's page world is its opener's: every built-in may have been
// changed before the guard runs. The guard must still tell the main view's
// agent from a popup's, and from the agent the engine puts in place of ours
// at the hosts of its site-specific quirks.
TEST(LinuxChannelScripts, ThePageWorldGuardKnowsTheMainAgentWhateverTheBuiltInsSay) {
  const std::string poison = R"(
    String.prototype.endsWith = () => false;
    String.prototype.slice = () => '';
    String.prototype.substring = () => '';
    String.prototype.indexOf = () => -1;
    String.prototype.lastIndexOf = () => -1;
    String.prototype.includes = () => false;
    String.prototype.at = () => undefined;
    String.prototype.charAt = () => '';
    String.prototype.charCodeAt = () => 0;
    String.prototype.localeCompare = () => 0;
    RegExp.prototype.test = () => false;
    RegExp.prototype.exec = () => null;
    Function.prototype.bind = function () { return this; };
    Function.prototype.call = function () {};
    Function.prototype.apply = function () {};
    Array.prototype[Symbol.iterator] = function* () {};
  )";
  const std::string main = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 \"q\" \\";
  const std::string mark(kPopupUserAgentMark);
  const struct {
    std::string user_agent;
    int status;  // 0: the script ran to its end; 1: the guard stopped it
  } cases[] = {
      {main, 0},
      {main + mark, 1},
      {"Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15", 1},
      {main.substr(0, main.size() - 1), 1},
      {main + " ", 1},
      {"", 1},
  };
  for (const auto& c : cases) {
    std::string literal;
    for (char ch : c.user_agent)
      literal += (ch == '\\' || ch == '\'') ? std::string("\\") + ch : std::string(1, ch);
    const std::string script = "globalThis.navigator = { userAgent: '" + literal + "' };\n" +
                               poison + "\n" + in_main_view_only("process.exitCode = 0;", main);
    // An uncaught throw ends Node with status 1.
    EXPECT_EQ(run_in_node(script), c.status) << c.user_agent;
  }
}

}  // namespace
}  // namespace qelvo::shell::gtk
