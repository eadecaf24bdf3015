// Page content runs in the engine's sandbox: the real program's web content
// process lives in namespaces of its own and sees none of the user's files,
// and on a machine where the sandbox cannot start the program still shows its
// page and says once why it runs without.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/page_harness.h"
#include "support/process_tree.h"
#include "support/program_fixture.h"

namespace qelvo::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kSandboxOffNotice = "pages run without the web content sandbox";

// The program's web content process (the sandbox puts bubblewrap in between).
std::optional<pid_t> web_process_of(pid_t program) {
  const auto found = descendants_running(program, "WebKitWebProcess");
  if (found.empty()) return std::nullopt;
  return found.front();
}

std::string namespace_of(pid_t pid, const char* kind) {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/ns/" + kind, error)
      .string();
}

class SandboxTest : public ProgramFixture {
 protected:
  // The service: a page that shows the bridge still answers.
  void serve_service() {
    serve({{"/", std::string(kPageHarness) + R"(<script>
      window.addEventListener('load', async () => {
        await report('greeting', await settle(invoke('greet', { name: 'inside' })));
        await finish();
      });
    </script>)"}});
  }

  void expect_page_answered() {
    ASSERT_TRUE(server_->wait_for("/done", 60s)) << program_->standard_error();
    EXPECT_EQ(page_reports(*server_).at("greeting"),
              R"({"ok":"Hello, inside! You've been greeted from C++!"})");
  }

  std::optional<pid_t> wait_for_web_process() {
    for (int i = 0; i < 100; ++i) {
      if (const auto pid = web_process_of(program_->pid())) return pid;
      std::this_thread::sleep_for(100ms);
    }
    return std::nullopt;
  }

  size_t notice_lines() const {
    std::istringstream text(program_->standard_error());
    size_t count = 0;
    for (std::string line; std::getline(text, line);) {
      if (line.find(kSandboxOffNotice) != std::string::npos) ++count;
    }
    return count;
  }
};

TEST_F(SandboxTest, TheWebContentProcessHasNamespacesOfItsOwnAndNoneOfTheUsersFiles) {
  serve_service();
  // Under root the engine needs no user namespace, so the program runs as a
  // plain user would: one with a home of its own.
  std::vector<std::string> arguments;
  const auto data_folder = home_ / "data" / "com.ai-qelvo-chat.dev";
  // One file of the user's, one in the profile beside the cookies.
  const std::vector<std::filesystem::path> planted = {home_ / "notes.txt",
                                                      data_folder / "cookies-like.sqlite"};
  std::filesystem::create_directories(data_folder);
  for (const auto& file : planted) std::ofstream(file) << "the user's own";
  std::string program = QELVO_E2E_PROGRAM;
  if (geteuid() == 0) {
    constexpr uid_t kNobody = 65534;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home_)) {
      ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(chown(home_.c_str(), kNobody, kNobody), 0);
    arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", program};
    program = "/usr/bin/setpriv";
  }
  program_ = std::make_unique<ChildProcess>(program, arguments, environment());
  expect_page_answered();
  EXPECT_EQ(notice_lines(), 0u) << program_->standard_error();

  const auto web = wait_for_web_process();
  ASSERT_TRUE(web) << "no web content process under the program";
  for (const char* kind : {"pid", "user", "net"}) {
    EXPECT_NE(namespace_of(*web, kind), namespace_of(program_->pid(), kind)) << kind;
  }
  // Page content that took the process over would find neither the user's
  // files nor the profile: the session's cookies stay outside.
  const auto inside = std::filesystem::path("/proc") / std::to_string(*web) / "root";
  for (const auto& file : planted) {
    EXPECT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_FALSE(std::filesystem::exists(inside / file.relative_path())) << file;
  }
}

TEST_F(SandboxTest, WhereTheSandboxCannotStartThePageStillRunsAndOneLineSaysSo) {
  // A plain user on a machine without user namespaces: a namespace of our
  // own that may make no more of them, and no privileges in it.
  const std::string setup =
      "echo 0 > /proc/sys/user/max_user_namespaces && "
      "exec setpriv --bounding-set -all --inh-caps -all \"$0\"";
  ChildProcess probe("/usr/bin/unshare", {"--user", "--map-root-user", "sh", "-c", setup, "true"},
                     minimal_environment());
  if (probe.wait(10s) != 0) GTEST_SKIP() << "no user namespace to run the program in";

  serve_service();
  program_ = std::make_unique<ChildProcess>(
      "/usr/bin/unshare",
      std::vector<std::string>{"--user", "--map-root-user", "sh", "-c", setup, QELVO_E2E_PROGRAM},
      environment());
  const auto window = main_window();
  ASSERT_TRUE(window) << program_->standard_error();
  expect_page_answered();
  EXPECT_EQ(notice_lines(), 1u) << program_->standard_error();
  const auto web = wait_for_web_process();
  ASSERT_TRUE(web);
  EXPECT_EQ(namespace_of(*web, "pid"), namespace_of(program_->pid(), "pid"));
  EXPECT_EQ(close_window(*window), 0);
}

}  // namespace
}  // namespace qelvo::testing
