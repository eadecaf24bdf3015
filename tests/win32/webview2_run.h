// One run of QelvoChat.exe against the WebView2 double (webview2_double/),
// which records every call the program makes and plays a scripted page.
#pragma once

#include <windows.h>
// After windows.h, which they build on.
#include <knownfolders.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program_process.h"
#include "utf8_text.h"

namespace qelvo::win32_test {

using namespace std::chrono_literals;

// How the double writes a path it was handed: backslashes doubled.
inline std::string as_logged(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return out;
}

inline std::filesystem::path data_folder() {
  wchar_t* root = nullptr;
  std::filesystem::path folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &root))) {
    folder = std::filesystem::path(root) / L"com.ai-qelvo-chat.dev";
  }
  CoTaskMemFree(root);
  return folder;
}

inline bool starts_with(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

// One run of the program with a scripted page; the double's record of it.
class WebView2Run : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("qelvo-webview2-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder_);
    log_ = folder_ / "calls.log";
    script_ = folder_ / "page.script";
    std::filesystem::remove(log_);
    SetEnvironmentVariableW(L"QELVO_WEBVIEW2_DOUBLE_LOG", log_.wstring().c_str());
    SetEnvironmentVariableW(L"QELVO_WEBVIEW2_DOUBLE_SCRIPT", script_.wstring().c_str());
  }
  void TearDown() override {
    SetEnvironmentVariableW(L"QELVO_WEBVIEW2_DOUBLE_LOG", nullptr);
    SetEnvironmentVariableW(L"QELVO_WEBVIEW2_DOUBLE_SCRIPT", nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Runs the program until it ends; its exit status.
  long run(const std::vector<std::string>& page, const std::string& program = QELVO_PROGRAM_PATH) {
    std::filesystem::remove(log_);
    std::ofstream file(script_, std::ios::binary | std::ios::trunc);
    for (const auto& step : page) file << step << '\n';
    file.close();
    Program process(L"", program);
    if (!process.started()) return -2;
    const long status = process.wait_for_exit(90s);
    error_output_ = process.error_output();
    if (status == -1) {
      // Still running: where the program stands says more than the timeout.
      const auto log = calls();
      error_output_ += "(still running after 90 s; its last calls:";
      for (size_t i = log.size() > 8 ? log.size() - 8 : 0; i < log.size(); ++i) {
        error_output_ += "\n  " + log[i].substr(0, 160);
      }
      error_output_ += ")";
    }
    return status;
  }

  // The program, told to fail by `script_line`, ends with 101 and one report
  // line that holds `cause`.
  void expect_failed_start(const std::string& script_line, const std::string& cause) {
    EXPECT_EQ(run({script_line}), 101);
    EXPECT_TRUE(error_output_.rfind(kReportSentence, 0) == 0) << error_output_;
    EXPECT_NE(error_output_.find(cause), std::string::npos) << error_output_;
    EXPECT_EQ(std::count(error_output_.begin(), error_output_.end(), '\n'), 1) << error_output_;
  }

  std::vector<std::string> calls() const {
    std::vector<std::string> lines;
    std::ifstream file(log_, std::ios::binary);
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }

  // The recorded calls that start with `prefix`.
  std::vector<std::string> calls_to(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const auto& line : calls()) {
      if (starts_with(line, prefix)) found.push_back(line);
    }
    return found;
  }

  // The ExecuteScript texts that contain `part`.
  size_t scripts_with(const std::string& part) const {
    size_t count = 0;
    for (const auto& line : calls_to("ExecuteScript ")) {
      if (line.find(part) != std::string::npos) ++count;
    }
    return count;
  }

  std::filesystem::path folder_;
  std::filesystem::path log_;
  std::filesystem::path script_;
  std::string error_output_;
};

// `expected` appear in this order among the calls (each a line's start).
inline ::testing::AssertionResult in_order(const std::vector<std::string>& calls,
                                           const std::vector<std::string>& expected) {
  size_t at = 0;
  for (const auto& prefix : expected) {
    while (at < calls.size() && !starts_with(calls[at], prefix)) ++at;
    if (at == calls.size()) return ::testing::AssertionFailure() << "missing or late: " << prefix;
    ++at;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace qelvo::win32_test
