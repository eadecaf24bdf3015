// The whole Linux program, started as a user would start it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "support/child_process.h"
#include "support/loopback_server.h"
#include "support/x_display.h"

namespace qelvo::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kReportSentence = "error while running the QelvoChat application: ";

// Reports what the document found from earlier runs, then leaves a cookie,
// a stored value and a new document title behind.
constexpr const char* kPage = R"(<!doctype html>
<html><head><title>Served page</title></head><body><p>Hello from loopback</p>
<script>
  const cookie = document.cookie;
  const stored = localStorage.getItem('kept');
  document.cookie = 'session=kept; max-age=86400; path=/';
  localStorage.setItem('kept', 'yes');
  document.title = 'A title the page chose';
  fetch('/loaded?cookie=' + encodeURIComponent(cookie) +
        '&stored=' + encodeURIComponent(stored === null ? 'none' : stored));
</script></body></html>)";

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display_.ready()) << "Xvfb did not start";
    char home_template[] = "/tmp/qelvo-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(home_template), nullptr);
    home_ = home_template;
    server_ = std::make_unique<LoopbackServer>(QELVO_E2E_PORT, [](const HttpRequest& request) {
      if (request.path() == "/") return HttpResponse{200, "text/html; charset=utf-8", kPage};
      if (request.path() == "/loaded") return HttpResponse{200, "text/plain", "ok"};
      return HttpResponse{404, "text/plain", "not found"};
    });
    ASSERT_TRUE(server_->listening()) << "port " << QELVO_E2E_PORT << " is taken";
  }

  void TearDown() override {
    program_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
  }

  std::map<std::string, std::string> environment() const {
    auto env = minimal_environment();
    env["DISPLAY"] = display_.name();
    env["HOME"] = home_.string();
    env["XDG_DATA_HOME"] = (home_ / "data").string();
    env["XDG_CACHE_HOME"] = (home_ / "cache").string();
    env["XDG_CONFIG_HOME"] = (home_ / "config").string();
    env["XDG_RUNTIME_DIR"] = home_.string();
    return env;
  }

  ChildProcess& start(const std::map<std::string, std::string>& env,
                      const std::vector<std::string>& arguments = {}) {
    program_ = std::make_unique<ChildProcess>(QELVO_E2E_PROGRAM, arguments, env);
    return *program_;
  }

  // Closes the window the way a window manager asks and returns the status.
  std::optional<int> close_window(const WindowGeometry& window) {
    EXPECT_TRUE(display_.request_close(window.id));
    return program_->wait(20s);
  }

  VirtualDisplay display_;
  std::filesystem::path home_;
  std::unique_ptr<LoopbackServer> server_;
  std::unique_ptr<ChildProcess> program_;
};

TEST_F(ProgramTest, ShowsTheServiceUrlInAFixedTitleWindowOfTheConfiguredSize) {
  start(environment());
  const auto window = display_.wait_for_window("QelvoChat", 30s);
  ASSERT_TRUE(window) << program_->standard_error();
  EXPECT_EQ(window->width, 1280);
  EXPECT_EQ(window->height, 800);

  ASSERT_TRUE(server_->wait_for("/loaded", 30s)) << program_->standard_error();
  // The Service URL itself: no "index.html" appended.
  EXPECT_EQ(server_->requests().front().target, "/");
  EXPECT_EQ(display_.title_of(window->id), "QelvoChat");

  const auto data_folder = home_ / "data" / "com.ai-qelvo-chat.dev";
  EXPECT_TRUE(std::filesystem::is_directory(data_folder));
}

TEST_F(ProgramTest, ClientSizeIsInPhysicalPixelsAtScaleTwo) {
  auto env = environment();
  env["GDK_SCALE"] = "2";
  start(env);
  const auto window = display_.wait_for_window("QelvoChat", 30s);
  ASSERT_TRUE(window) << program_->standard_error();
  EXPECT_EQ(window->width, 2560);
  EXPECT_EQ(window->height, 1600);
}

TEST_F(ProgramTest, CloseRequestClosesTheWindowAndEndsWithZero) {
  start(environment());
  const auto window = display_.wait_for_window("QelvoChat", 30s);
  ASSERT_TRUE(window) << program_->standard_error();
  ASSERT_TRUE(server_->wait_for("/loaded", 30s));
  EXPECT_EQ(close_window(*window), 0) << program_->standard_error();
  EXPECT_EQ(display_.mapped_window_count(), 0);
}

TEST_F(ProgramTest, PageClosingItsWindowEndsTheProgramWithZero) {
  server_.reset();
  server_ = std::make_unique<LoopbackServer>(QELVO_E2E_PORT, [](const HttpRequest& request) {
    if (request.path() == "/") {
      return HttpResponse{200, "text/html; charset=utf-8",
                          "<script>fetch('/loaded').then(() => window.close());</script>"};
    }
    return HttpResponse{200, "text/plain", "ok"};
  });
  start(environment());
  ASSERT_TRUE(display_.wait_for_window("QelvoChat", 30s)) << program_->standard_error();
  EXPECT_EQ(program_->wait(30s), 0) << program_->standard_error();
}

TEST_F(ProgramTest, CookiesAndStorageSurviveARestart) {
  start(environment());
  auto window = display_.wait_for_window("QelvoChat", 30s);
  ASSERT_TRUE(window) << program_->standard_error();
  const auto first = server_->wait_for("/loaded", 30s);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->query(), "cookie=&stored=none");
  // Give the engine a moment to write what the page stored.
  std::this_thread::sleep_for(2s);
  ASSERT_EQ(close_window(*window), 0) << program_->standard_error();

  server_.reset();  // frees the port for the second run's server
  server_ = std::make_unique<LoopbackServer>(QELVO_E2E_PORT, [](const HttpRequest& request) {
    if (request.path() == "/") return HttpResponse{200, "text/html; charset=utf-8", kPage};
    return HttpResponse{200, "text/plain", "ok"};
  });
  start(environment());
  window = display_.wait_for_window("QelvoChat", 30s);
  ASSERT_TRUE(window) << program_->standard_error();
  const auto second = server_->wait_for("/loaded", 30s);
  ASSERT_TRUE(second);
  EXPECT_EQ(server_->requests().front().header("cookie"), "session=kept");
  EXPECT_EQ(second->query(), "cookie=session%3Dkept&stored=yes");
  // The profile lives in the data folder, not in the engine's default place.
  EXPECT_TRUE(std::filesystem::exists(home_ / "data" / "com.ai-qelvo-chat.dev" / "cookies.sqlite"));
}

TEST_F(ProgramTest, CommandLineArgumentsAreIgnored) {
  start(environment(), {"--help", "--display=:999", "https://elsewhere.example/", "\xff\xfe"});
  const auto window = display_.wait_for_window("QelvoChat", 30s);
  ASSERT_TRUE(window) << program_->standard_error();
  ASSERT_TRUE(server_->wait_for("/loaded", 30s));
  EXPECT_EQ(server_->requests().front().target, "/");
  EXPECT_EQ(window->width, 1280);
}

struct StartFailure {
  const char* name;
  void (*break_environment)(std::map<std::string, std::string>& env,
                            const std::filesystem::path& home);
  const char* description;
};

void PrintTo(const StartFailure& failure, std::ostream* out) {
  *out << failure.name;
}

class StartFailureTest : public ProgramTest, public ::testing::WithParamInterface<StartFailure> {};

TEST_P(StartFailureTest, EndsWith101AndOneReportAndNoWindow) {
  auto env = environment();
  GetParam().break_environment(env, home_);
  auto& program = start(env);
  EXPECT_EQ(program.wait(30s), 101);
  EXPECT_EQ(program.standard_error(), std::string(kReportSentence) + GetParam().description + "\n");
  EXPECT_EQ(display_.mapped_window_count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, StartFailureTest,
    ::testing::Values(StartFailure{"NoDisplay",
                                   [](std::map<std::string, std::string>& env,
                                      const std::filesystem::path&) { env.erase("DISPLAY"); },
                                   "failed to initialize GTK: no display available"},
                      StartFailure{"DataFolderCannotBeCreated",
                                   [](std::map<std::string, std::string>& env,
                                      const std::filesystem::path& home) {
                                     // A file where the data folder's parent should be.
                                     std::ofstream(home / "not-a-folder") << "x";
                                     env["XDG_DATA_HOME"] = (home / "not-a-folder").string();
                                   },
                                   "Not a directory"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qelvo::testing
