// The whole Linux program, started as a user would start it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "support/program_fixture.h"

namespace qelvo::testing {
namespace {

using namespace std::chrono_literals;

// Runs the program as a separate process against a loopback server and judges it from outside: its
// windows, the requests it sends, the files it leaves, its exit code and its standard error.
// ProgramTest serves kPage before each test, and a test then starts the program, waits for its
// window and, where page content matters, for the /loaded request that kPage's script sends last.
// StartFailureTest reuses that setup but spoils the environment before the start, and expects a
// report instead of a window.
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

class ProgramTest : public ProgramFixture {
 protected:
  // A test that needs another page calls serve again before start, as
  // PageClosingItsWindowEndsTheProgramWithZero does.
  void SetUp() override {
    ProgramFixture::SetUp();
    serve({{"/", kPage}});
  }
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
  // The page assigned its own document.title before it sent /loaded, so this shows that the window
  // keeps its fixed title regardless.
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
  // The configured 1280 by 800 are logical units: at scale 2 they become 2560 by 1600 pixels.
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
  // The page closes itself only after its fetch is answered. The test sends no close request, so
  // the exit has to follow from window.close() alone.
  serve({{"/", "<script>fetch('/loaded').then(() => window.close());</script>"}});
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
  // A fresh profile has no cookie, which leaves the value empty, and getItem gives null, which the
  // page reports as "none".
  EXPECT_EQ(first->query(), "cookie=&stored=none");
  // Give the engine a moment to write what the page stored.
  std::this_thread::sleep_for(2s);
  // The first run must have ended before the second starts, because both use the data folder under
  // the same home_.
  ASSERT_EQ(close_window(*window), 0) << program_->standard_error();

  serve({{"/", kPage}});
  start(environment());
  window = display_.wait_for_window("QelvoChat", 30s);
  ASSERT_TRUE(window) << program_->standard_error();
  const auto second = server_->wait_for("/loaded", 30s);
  ASSERT_TRUE(second);
  // The header proves that the cookie was restored in time for the very first request, before any
  // script ran. It outlives the run because kPage gives it a max-age.
  EXPECT_EQ(server_->requests().front().header("cookie"), "session=kept");
  EXPECT_EQ(second->query(), "cookie=session%3Dkept&stored=yes");
  // The profile lives in the data folder, not in the engine's default place.
  EXPECT_TRUE(std::filesystem::exists(home_ / "data" / "com.ai-qelvo-chat.dev" / "cookies.sqlite"));
}

TEST_F(ProgramTest, CommandLineArgumentsAreIgnored) {
  // An option, a display, a URL and bytes that are not valid UTF-8: each would change or stop the
  // start if it were read.
  start(environment(), {"--help", "--display=:999", "https://elsewhere.example/", "\xff\xfe"});
  const auto window = display_.wait_for_window("QelvoChat", 30s);
  ASSERT_TRUE(window) << program_->standard_error();
  ASSERT_TRUE(server_->wait_for("/loaded", 30s));
  EXPECT_EQ(server_->requests().front().target, "/");
  EXPECT_EQ(window->width, 1280);
}

struct StartFailure {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture and get all they need as
  // arguments.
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
  // The whole output is compared, so any extra line fails the test. For DataFolderCannotBeCreated
  // it is "error while running the QelvoChat application: Not a directory" and a newline.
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
                                     // A folder cannot be created beneath a regular file: the
                                     // system answers ENOTDIR, whose text is the description
                                     // expected below.
                                     env["XDG_DATA_HOME"] = (home / "not-a-folder").string();
                                   },
                                   "Not a directory"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qelvo::testing
