// Responses the web view cannot show are saved to the user's download folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "support/program_fixture.h"

namespace qelvo::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Waits until `folder` holds exactly `expected`; gives what it holds then.
std::set<std::string> wait_for_names(const fs::path& folder, const std::set<std::string>& expected,
                                     std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  auto names = names_in(folder);
  while (names != expected && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(100ms);
    names = names_in(folder);
  }
  return names;
}

// Two responses that both suggest "report.bin": one of a type the engine
// cannot show, one marked as an attachment.
const std::string kTwoDownloadsPage = R"(<body><script>
  for (const path of ['/one/report.bin', '/two/attachment']) {
    const frame = document.createElement('iframe');
    frame.src = path;
    document.body.appendChild(frame);
  }
</script></body>)";

HttpResponse download_response(const HttpRequest& request) {
  if (request.path() == "/one/report.bin") return {200, "application/octet-stream", "first"};
  if (request.path() == "/two/attachment") {
    return {200,
            "text/plain",
            "second",
            {{"Content-Disposition", "attachment; filename=\"report.bin\""}}};
  }
  if (request.path() == "/") return {200, "text/html; charset=utf-8", kTwoDownloadsPage};
  return {404, "text/plain", ""};
}

struct FolderCase {
  const char* name;
  const char* user_dirs;  // the user's XDG folder settings, or none
  const char* folder;     // relative to the home folder
};

void PrintTo(const FolderCase& folder, std::ostream* out) {
  *out << folder.name;
}

class DownloadFolderTest : public ProgramFixture,
                           public ::testing::WithParamInterface<FolderCase> {};

TEST_P(DownloadFolderTest, SameNameTwiceGivesTwoNewFilesAndKeepsTheOldOne) {
  if (GetParam().user_dirs) {
    fs::create_directories(home_ / "config");
    std::ofstream(home_ / "config" / "user-dirs.dirs") << GetParam().user_dirs;
  }
  const auto folder = home_ / GetParam().folder;
  fs::create_directories(folder);
  std::ofstream(folder / "report.bin") << "old";

  server_ = std::make_unique<LoopbackServer>(QELVO_E2E_PORT, download_response);
  ASSERT_TRUE(server_->listening());
  start(environment());

  const std::set<std::string> expected{"report.bin", "report (1).bin", "report (2).bin"};
  EXPECT_EQ(wait_for_names(folder, expected, 30s), expected) << program_->standard_error();
  EXPECT_EQ(read_file(folder / "report.bin"), "old");
  const std::set<std::string> saved{read_file(folder / "report (1).bin"),
                                    read_file(folder / "report (2).bin")};
  EXPECT_EQ(saved, (std::set<std::string>{"first", "second"}));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, DownloadFolderTest,
    ::testing::Values(FolderCase{"XdgDownloadFolder", "XDG_DOWNLOAD_DIR=\"$HOME/Saved files\"\n",
                                 "Saved files"},
                      FolderCase{"HomeDownloadsWithoutXdgSetting", nullptr, "Downloads"}),
    [](const auto& info) { return std::string(info.param.name); });

class DownloadTest : public ProgramFixture {};

TEST_F(DownloadTest, CutShortByTheServerLeavesNoFile) {
  // The second download is asked for once the first one's connection has
  // been cut (the server answers one connection at a time), so by the time
  // it is saved the first one has failed.
  server_ = std::make_unique<LoopbackServer>(QELVO_E2E_PORT, [](const HttpRequest& request) {
    if (request.path() == "/") {
      return HttpResponse{200, "text/html; charset=utf-8", R"(<body><script>
          const frame = (src) => document.body.appendChild(Object.assign(
              document.createElement('iframe'), { src }));
          frame('/broken.bin');
          setTimeout(() => frame('/after.bin'), 1000);
        </script></body>)"};
    }
    if (request.path() == "/after.bin") return HttpResponse{200, "application/octet-stream", "ok"};
    if (request.path() != "/broken.bin") return HttpResponse{404, "text/plain", ""};
    HttpResponse response{200, "application/octet-stream", std::string(256 * 1024, 'x')};
    response.cut_short = [] {};
    return response;
  });
  ASSERT_TRUE(server_->listening());
  start(environment());
  EXPECT_EQ(wait_for_names(home_ / "Downloads", {"after.bin"}, 30s),
            std::set<std::string>{"after.bin"})
      << program_->standard_error();
  EXPECT_TRUE(server_->wait_for("/broken.bin", 1s));
}

}  // namespace
}  // namespace qelvo::testing
