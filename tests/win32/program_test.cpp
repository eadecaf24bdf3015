// The whole Windows program under Wine, started as a user would start it,
// looked at from another process with the system's window functions.
#include <windows.h>
// After windows.h, which they build on.
#include <knownfolders.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "program_process.h"
#include "webview2_run.h"

namespace qelvo::win32_test {
namespace {

using namespace std::chrono_literals;

std::wstring text_of(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

std::wstring class_of(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

TEST(Program, OpensTheMainWindowAndEndsWithZeroWhenItIsClosed) {
  // Arguments are accepted and ignored.
  Program program(L"--unknown-option \"with space\" -x");
  ASSERT_TRUE(program.started());
  HWND window = program.wait_for_window(60s);
  ASSERT_NE(window, nullptr) << program.error_output();

  EXPECT_EQ(text_of(window), L"QelvoChat");
  EXPECT_EQ(class_of(window), L"Window Class");
  EXPECT_EQ(GetMenu(window), nullptr);

  // The size is applied asynchronously: give it a moment to arrive.
  RECT client{};
  for (int i = 0; i < 50; ++i) {
    GetClientRect(window, &client);
    if (client.right == 1280 && client.bottom == 800) break;
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(client.right - client.left, 1280);
  EXPECT_EQ(client.bottom - client.top, 800);

  const LONG style = GetWindowLongW(window, GWL_STYLE);
  for (LONG bit : {WS_CAPTION, WS_SYSMENU, WS_SIZEBOX, WS_MINIMIZEBOX, WS_MAXIMIZEBOX,
                   WS_CLIPCHILDREN, WS_CLIPSIBLINGS, WS_VISIBLE}) {
    EXPECT_EQ(style & bit, bit) << std::hex << bit;
  }
  EXPECT_EQ(style & (WS_POPUP | WS_CHILD | WS_DISABLED), 0);
  const LONG ex_style = GetWindowLongW(window, GWL_EXSTYLE);
  for (LONG bit : {WS_EX_WINDOWEDGE, WS_EX_ACCEPTFILES, WS_EX_APPWINDOW}) {
    EXPECT_EQ(ex_style & bit, bit) << std::hex << bit;
  }
  EXPECT_EQ(ex_style & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW), 0);

  EXPECT_TRUE(std::filesystem::is_directory(data_folder()));

  ASSERT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
  EXPECT_EQ(program.wait_for_exit(30s), 0) << program.error_output();
  EXPECT_EQ(program.error_output(), "");
}

// A file where the data folder should be: the folder cannot be created.
class BlockedDataFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = data_folder();
    ASSERT_FALSE(folder_.empty());
    std::error_code ignored;
    std::filesystem::remove(folder_, ignored);  // empty until the web view keeps a profile
    ASSERT_FALSE(std::filesystem::exists(folder_)) << "cannot clear " << folder_;
    std::ofstream(folder_) << "in the way";
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove(folder_, ignored);
  }

  std::filesystem::path folder_;
};

TEST_F(BlockedDataFolder, StartFailsWith101AndOneReportAndNoWindow) {
  Program program(L"");
  ASSERT_TRUE(program.started());
  EXPECT_EQ(program.wait_for_exit(60s), 101);
  const std::string& report = program.error_output();
  EXPECT_EQ(report.rfind(kReportSentence, 0), 0u) << report;
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
}

}  // namespace
}  // namespace qelvo::win32_test
