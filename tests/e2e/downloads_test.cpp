// Responses the web view cannot show are saved to the user's download folder.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include <zlib.h>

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

// Starts a download of `first` on its own, and one of each of `then` at each
// click: a page may start only one download without the user.
std::string downloading_page(const std::string& first, const std::string& then = "") {
  return R"(<body style="margin: 0; height: 100vh"><script>
    const frame = (src) => document.body.appendChild(Object.assign(
        document.createElement('iframe'), { src }));
    const then = [)" +
         then + R"(];
    frame(')" +
         first + R"(');
    addEventListener('click', () => then.length && frame(then.shift()));
  </script></body>)";
}

// Two responses that both suggest "report.bin": one of a type the engine
// cannot show, one marked as an attachment.
const std::string kTwoDownloadsPage = downloading_page("/one/report.bin", "'/two/attachment'");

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

// The user clicks the page.
class DownloadFixture : public ProgramFixture {
 protected:
  void click_page() {
    const auto window = main_window();
    ASSERT_TRUE(window) << program_->standard_error();
    EXPECT_TRUE(display_.click(window->id, window->width / 2, window->height / 2));
  }
};

class DownloadFolderTest : public DownloadFixture,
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
  ASSERT_TRUE(server_->wait_for("/one/report.bin", 30s)) << program_->standard_error();
  click_page();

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

std::string gzip(const std::string& text) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, text.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// Bytes that do not compress: gzip makes them larger.
std::string noise(size_t size) {
  std::string text(size, '\0');
  uint32_t state = 2463534242u;
  for (char& c : text) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    c = static_cast<char>(state);
  }
  return text;
}

struct BodyCase {
  const char* name;
  std::string content;   // what the file must hold, when it is kept
  std::string sent;      // the body on the wire
  const char* encoding;  // Content-Encoding, or none
  bool cut_short;        // the connection closes short of Content-Length
};

void PrintTo(const BodyCase& body, std::ostream* out) {
  *out << body.name;
}

class DownloadBodyTest : public DownloadFixture, public ::testing::WithParamInterface<BodyCase> {};

// The second download is asked for once the first one's connection has been
// closed (the server answers one connection at a time), so by the time it is
// saved the first one has been decided.
TEST_P(DownloadBodyTest, AWholeBodyIsKeptAndAShortOneLeavesNoFile) {
  const BodyCase body = GetParam();
  server_ = std::make_unique<LoopbackServer>(QELVO_E2E_PORT, [&body](const HttpRequest& request) {
    if (request.path() == "/") {
      return HttpResponse{200, "text/html; charset=utf-8",
                          downloading_page("/body.bin", "'/after.bin'")};
    }
    if (request.path() == "/after.bin") return HttpResponse{200, "application/octet-stream", "ok"};
    if (request.path() != "/body.bin") return HttpResponse{404, "text/plain", ""};
    HttpResponse response{200, "application/octet-stream", body.sent};
    if (body.encoding) response.headers.emplace_back("Content-Encoding", body.encoding);
    if (body.cut_short) response.cut_short = [] {};
    return response;
  });
  ASSERT_TRUE(server_->listening());
  start(environment());
  ASSERT_TRUE(server_->wait_for("/body.bin", 30s)) << program_->standard_error();
  click_page();
  const auto folder = home_ / "Downloads";
  const std::set<std::string> expected = body.cut_short
                                             ? std::set<std::string>{"after.bin"}
                                             : std::set<std::string>{"after.bin", "body.bin"};
  EXPECT_EQ(wait_for_names(folder, expected, 30s), expected) << program_->standard_error();
  if (!body.cut_short) {
    EXPECT_EQ(read_file(folder / "body.bin"), body.content);
  }
}

const std::string kText(200 * 1024, 'q');
const std::string kNoise = noise(200 * 1024);

INSTANTIATE_TEST_SUITE_P(
    Bodies, DownloadBodyTest,
    ::testing::Values(BodyCase{"Plain", kText, kText, nullptr, false},
                      BodyCase{"PlainCutShort", "", kText, nullptr, true},
                      BodyCase{"GzipSmallerThanItsContent", kText, gzip(kText), "gzip", false},
                      BodyCase{"GzipLargerThanItsContent", kNoise, gzip(kNoise), "gzip", false}),
    [](const auto& info) { return std::string(info.param.name); });

// "x", as an attachment named after the last part of the request's path.
HttpResponse attachment_named_after(const HttpRequest& request) {
  const auto slash = request.path().rfind('/');
  return HttpResponse{200,
                      "text/plain",
                      "x",
                      {{"Content-Disposition",
                        "attachment; filename=\"" + request.path().substr(slash + 1) + "\""}}};
}

// Downloads that no user action started, then one after a click: only what
// `saved` names, and the clicked one, are saved.
struct AutomaticCase {
  const char* name;
  const char* frames;  // script that adds the frames
  int requests;        // /auto/ requests the page makes without a click
  std::set<std::string> saved;
};

void PrintTo(const AutomaticCase& automatic, std::ostream* out) {
  *out << automatic.name;
}

class AutomaticDownloadTest : public DownloadFixture,
                              public ::testing::WithParamInterface<AutomaticCase> {};

TEST_P(AutomaticDownloadTest, SaveOnlyWhatTheUserCouldHaveWanted) {
  const std::string page = std::string(R"(<body style="margin: 0; height: 100vh"><script>
      const frame = (src, sandbox) => {
        const element = Object.assign(document.createElement('iframe'), { src });
        if (sandbox) element.setAttribute('sandbox', sandbox);
        element.style.display = 'none';
        document.body.appendChild(element);
      };
      addEventListener('click', () => frame('/clicked.bin'));
    )") + GetParam().frames +
                           "</script></body>";
  server_ = std::make_unique<LoopbackServer>(QELVO_E2E_PORT, [page](const HttpRequest& request) {
    if (request.path() == "/") return HttpResponse{200, "text/html; charset=utf-8", page};
    return attachment_named_after(request);
  });
  ASSERT_TRUE(server_->listening());
  start(environment());
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  const auto automatic_requests = [this] {
    int count = 0;
    for (const auto& request : server_->requests()) count += request.path().starts_with("/auto/");
    return count;
  };
  while (automatic_requests() < GetParam().requests &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_EQ(automatic_requests(), GetParam().requests) << program_->standard_error();
  click_page();
  // Each download is decided in the order it came, so once the clicked one
  // is there, the others have been decided.
  auto expected = GetParam().saved;
  expected.insert("clicked.bin");
  EXPECT_EQ(wait_for_names(home_ / "Downloads", expected, 30s), expected)
      << program_->standard_error();
}

INSTANTIATE_TEST_SUITE_P(
    Frames, AutomaticDownloadTest,
    ::testing::Values(AutomaticCase{"TwentyHiddenFramesWithoutAClick",
                                    "for (let i = 0; i < 20; i++) frame(`/auto/${i}.bin`);",
                                    20,
                                    {"0.bin"}},
                      // Each popup is a web view of its own; the count is the window's.
                      AutomaticCase{"FivePopupsWithoutAClick",
                                    "for (let i = 0; i < 5; i++) window.open(`/auto/p${i}.bin`, "
                                    "'', 'width=50,height=50,left=3000,top=1800');",
                                    5,
                                    {"p0.bin"}},
                      AutomaticCase{"SandboxedFrameWithoutAllowDownloads",
                                    "frame('/auto/sandboxed.bin', 'allow-scripts');",
                                    1,
                                    {}},
                      AutomaticCase{"SandboxedFrameThatAllowsDownloads",
                                    "frame('/auto/allowed.bin', 'allow-scripts allow-downloads');",
                                    1,
                                    {"allowed.bin"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The user types into the page while a frame of another origin asks for a
// download every half second: a key press is no word of the user's for any
// download, so only the one a page may start on its own is saved.
TEST_F(DownloadFixture, KeysTypedIntoThePageLetNoDownloadThrough) {
  constexpr uint16_t kOtherPort = QELVO_E2E_PORT + 1;
  LoopbackServer remote(kOtherPort, [](const HttpRequest& request) {
    if (request.path() == "/asking.html") {
      return HttpResponse{200, "text/html", R"(<script>
        let i = 0;
        setInterval(() => document.body.appendChild(Object.assign(
            document.createElement('iframe'), { src: `/auto/k${i++}.bin` })), 500);
      </script>)"};
    }
    return attachment_named_after(request);
  });
  ASSERT_TRUE(remote.listening());
  serve({{"/", "<input id=box autofocus style='width: 90vw'><iframe src='http://127.0.0.1:" +
                   std::to_string(kOtherPort) + "/asking.html'></iframe>"}});
  start(environment());
  const auto window = main_window();
  ASSERT_TRUE(window) << program_->standard_error();
  ASSERT_TRUE(remote.wait_for("/auto/k0.bin", 30s)) << program_->standard_error();
  for (const char* key : {"h", "e", "l", "l", "o", "space", "w", "o", "r", "d"}) {
    ASSERT_TRUE(display_.press_keys(window->id, {key}));
    std::this_thread::sleep_for(300ms);
  }
  ASSERT_TRUE(remote.wait_for("/auto/k10.bin", 30s));
  const std::set<std::string> expected{"k0.bin"};
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(wait_for_names(home_ / "Downloads", expected, 5s), expected);
}

// A download still running when the window closes: the engine writes it
// beside an empty file under the final name, and neither stays.
class RunningDownloadTest : public DownloadFixture {
 protected:
  void SetUp() override {
    DownloadFixture::SetUp();
    // Half the promised body, then the connection stays open until the test
    // lets it go.
    server_ = std::make_unique<LoopbackServer>(QELVO_E2E_PORT, [this](const HttpRequest& request) {
      if (request.path() == "/") {
        return HttpResponse{200, "text/html; charset=utf-8", downloading_page("/slow.bin")};
      }
      HttpResponse response{200, "application/octet-stream", std::string(64 * 1024, 's')};
      response.cut_short = [this] {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!released_ && std::chrono::steady_clock::now() < deadline) {
          std::this_thread::sleep_for(20ms);
        }
      };
      return response;
    });
    ASSERT_TRUE(server_->listening());
  }

  void TearDown() override {
    released_ = true;
    DownloadFixture::TearDown();
  }

  // Waits for the engine's file of the running download.
  bool running() {
    const std::set<std::string> expected{"slow.bin", "slow.bin.wkdownload"};
    return wait_for_names(home_ / "Downloads", expected, 30s) == expected;
  }

  std::atomic<bool> released_{false};
};

TEST_F(RunningDownloadTest, CancelInTheNoticeLeavesNoFile) {
  start(environment());
  ASSERT_TRUE(running()) << program_->standard_error();
  const auto window = main_window();
  ASSERT_TRUE(window);
  EXPECT_TRUE(display_.press_keys(window->id, {"Alt_L", "c"}));
  EXPECT_EQ(wait_for_names(home_ / "Downloads", {}, 30s), std::set<std::string>{});
  EXPECT_TRUE(program_->running());
}

TEST_F(RunningDownloadTest, ClosingTheWindowMidwayLeavesNoFile) {
  start(environment());
  ASSERT_TRUE(running()) << program_->standard_error();
  const auto window = main_window();
  ASSERT_TRUE(window);
  EXPECT_EQ(close_window(*window), 0) << program_->standard_error();
  EXPECT_EQ(names_in(home_ / "Downloads"), std::set<std::string>{});
}

}  // namespace
}  // namespace qelvo::testing
