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
  const std::string channel = linux_ipc_script("5ec7e7", "ipc");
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
  for (const auto& script : {linux_ipc_script("s\"e\\c", "ipc"), page_ipc_script()}) {
    EXPECT_EQ(run_in_node(script, "--check"), 0) << script;
  }
}

// The popup's page world is its opener's: every built-in may have been
// changed before the guard runs. The guard must still see the mark.
TEST(LinuxChannelScripts, ThePageWorldGuardSeesThePopupMarkWhateverTheBuiltInsSay) {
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
    RegExp.prototype.test = () => false;
    RegExp.prototype.exec = () => null;
    Function.prototype.bind = function () { return this; };
    Function.prototype.call = function () {};
    Function.prototype.apply = function () {};
    Array.prototype[Symbol.iterator] = function* () {};
  )";
  const std::string mark(kPopupUserAgentMark);
  const struct {
    std::string user_agent;
    int status;  // 0: the script ran to its end; 1: the guard stopped it
  } cases[] = {
      {"Mozilla/5.0 AppleWebKit/605.1.15" + mark, 1},
      {"Mozilla/5.0 AppleWebKit/605.1.15", 0},
      {"Mozilla/5.0" + mark + " and more", 0},
      {mark.substr(2), 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    const std::string script = "globalThis.navigator = { userAgent: " + std::string("'") +
                               c.user_agent + "' };\n" + poison + "\n" +
                               outside_popups_only("process.exitCode = 0;");
    // An uncaught throw ends Node with status 1.
    EXPECT_EQ(run_in_node(script), c.status) << c.user_agent;
  }
}

}  // namespace
}  // namespace qelvo::shell::gtk
