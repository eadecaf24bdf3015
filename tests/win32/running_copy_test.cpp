// One running copy per user and data folder: a later start on the same
// profile brings the running copy's window forward and ends.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "program_process.h"
#include "shell/running_copy.h"
#include "shell/win32/running_copy_window.h"
#include "support/utf8_path.h"
#include "webview2_run.h"

namespace qelvo::win32_test {
namespace {

using namespace std::chrono_literals;

template <typename Condition>
bool wait_for(Condition condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

TEST(RunningCopy, ALaterStartRestoresTheMinimisedWindowAndEndsWithZero) {
  Program first(L"");
  ASSERT_TRUE(first.started());
  HWND window = first.wait_for_window(60s);
  ASSERT_NE(window, nullptr) << first.error_output();
  ShowWindow(window, SW_MINIMIZE);
  ASSERT_TRUE(wait_for([&] { return IsIconic(window) != 0; }, 10s));

  // Arguments change nothing here either.
  Program later(L"--new-window https://elsewhere.example/");
  ASSERT_TRUE(later.started());
  EXPECT_EQ(later.wait_for_exit(20s), 0) << later.error_output();
  EXPECT_TRUE(wait_for([&] { return !IsIconic(window) && IsWindowVisible(window); }, 10s));

  ASSERT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
  EXPECT_EQ(first.wait_for_exit(30s), 0) << first.error_output();
}

// Points the per-user application data folder elsewhere for the starts made
// while it lives, as a roaming profile or a redirected folder would.
class OtherLocalAppData {
 public:
  explicit OtherLocalAppData(const std::filesystem::path& folder) {
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                      &key_) != ERROR_SUCCESS) {
      key_ = nullptr;
      return;
    }
    wchar_t value[MAX_PATH] = {};
    DWORD size = sizeof(value);
    DWORD type = 0;
    if (RegQueryValueExW(key_, kLocalAppData, nullptr, &type, reinterpret_cast<BYTE*>(value),
                         &size) == ERROR_SUCCESS) {
      saved_ = std::wstring(value);
      saved_type_ = type;
    }
    const std::wstring path = folder.wstring();
    set_ = RegSetValueExW(key_, kLocalAppData, 0, REG_EXPAND_SZ,
                          reinterpret_cast<const BYTE*>(path.c_str()),
                          static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  }
  ~OtherLocalAppData() {
    if (!key_) return;
    if (saved_) {
      RegSetValueExW(key_, kLocalAppData, 0, saved_type_,
                     reinterpret_cast<const BYTE*>(saved_->c_str()),
                     static_cast<DWORD>((saved_->size() + 1) * sizeof(wchar_t)));
    } else {
      RegDeleteValueW(key_, kLocalAppData);
    }
    RegCloseKey(key_);
  }
  bool set() const { return set_; }

 private:
  static constexpr const wchar_t* kShellFolders =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
  static constexpr const wchar_t* kLocalAppData = L"Local AppData";
  HKEY key_ = nullptr;
  std::optional<std::wstring> saved_;
  DWORD saved_type_ = REG_EXPAND_SZ;
  bool set_ = false;
};

TEST(RunningCopy, TwoDataFoldersGiveTwoWindows) {
  const auto other = std::filesystem::temp_directory_path() /
                     ("qelvo-other-data-" + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directories(other);
  {
    Program first(L"");
    ASSERT_TRUE(first.started());
    ASSERT_NE(first.wait_for_window(60s), nullptr) << first.error_output();
    std::optional<Program> later;
    {
      OtherLocalAppData elsewhere(other);
      ASSERT_TRUE(elsewhere.set());
      later.emplace(L"");
      ASSERT_TRUE(later->started());
      // The data folder is read before the window is made.
      EXPECT_NE(later->wait_for_window(60s), nullptr) << later->error_output();
    }
    EXPECT_TRUE(std::filesystem::is_directory(other / "com.ai-qelvo-chat.dev"));
    EXPECT_EQ(later->wait_for_exit(0ms), -1) << later->error_output();
  }
  std::error_code ignored;
  std::filesystem::remove_all(other, ignored);
}

// A hidden window of `window_class`, as a running copy makes it.
HWND make_window_of_class(const std::wstring& window_class, WNDPROC procedure) {
  WNDCLASSEXW registered{};
  registered.cbSize = sizeof(registered);
  registered.lpfnWndProc = procedure;
  registered.hInstance = GetModuleHandleW(nullptr);
  registered.lpszClassName = window_class.c_str();
  RegisterClassExW(&registered);
  return CreateWindowExW(WS_EX_TOOLWINDOW, window_class.c_str(), L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                         nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Another program holds the names a running copy would: the mutex alone, or
// the mutex and a window of the class that never answers. The start must
// not end on their word, nor wait on them for long.
class SquatterWindow {
 public:
  explicit SquatterWindow(const std::wstring& window_class) {
    thread_ = std::thread([this, window_class] {
      HWND window = make_window_of_class(window_class, DefWindowProcW);
      made_ = window != nullptr;
      SetEvent(ready_);
      // Never takes a message: whatever is sent to it waits.
      WaitForSingleObject(done_, INFINITE);
      DestroyWindow(window);
    });
    WaitForSingleObject(ready_, INFINITE);
  }
  ~SquatterWindow() {
    SetEvent(done_);
    thread_.join();
    CloseHandle(ready_);
    CloseHandle(done_);
  }
  bool made() const { return made_; }

 private:
  HANDLE ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE done_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  bool made_ = false;
  std::thread thread_;
};

class Squatter : public ::testing::TestWithParam<bool> {};

TEST_P(Squatter, TheStartRunsOnItsOwn) {
  const auto names = shell::win32::RunningCopyNames::of(
      shell::running_copy_key("com.ai-qelvo-chat.dev", qelvo::testing::utf8_path(data_folder())));
  HANDLE mutex = CreateMutexW(nullptr, FALSE, names.mutex.c_str());
  ASSERT_NE(mutex, nullptr);
  std::optional<SquatterWindow> window;
  if (GetParam()) {
    window.emplace(names.window_class);
    ASSERT_TRUE(window->made());
  }
  Program program(L"");
  ASSERT_TRUE(program.started());
  // Well past the start's own limit on an answer.
  EXPECT_NE(program.wait_for_window(20s), nullptr) << program.error_output();

  // Once the holder has gone, a later start finds the copy that ran on its
  // own.
  window.reset();
  CloseHandle(mutex);
  Program later(L"");
  ASSERT_TRUE(later.started());
  EXPECT_EQ(later.wait_for_exit(20s), 0) << later.error_output();
}

INSTANTIATE_TEST_SUITE_P(Holders, Squatter, ::testing::Values(false, true), [](const auto& info) {
  return std::string(info.param ? "MutexAndSilentWindow" : "MutexOnly");
});

// Another program of the same user holds the mutex and a window of the
// class, and answers every later start that it has taken over: were its word
// enough, every start would end with 0 and show nothing.
class AnsweringWindow {
 public:
  AnsweringWindow(const std::wstring& window_class, const std::wstring& message) {
    thread_ = std::thread([this, window_class, message] {
      message_ = RegisterWindowMessageW(message.c_str());
      HWND window = make_window_of_class(window_class, procedure);
      made_ = window != nullptr;
      thread_id_ = GetCurrentThreadId();
      SetEvent(ready_);
      MSG queued;
      while (GetMessageW(&queued, nullptr, 0, 0) > 0) DispatchMessageW(&queued);
      DestroyWindow(window);
    });
    WaitForSingleObject(ready_, INFINITE);
  }
  ~AnsweringWindow() {
    PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
    thread_.join();
    CloseHandle(ready_);
  }
  bool made() const { return made_; }
  int asked() const { return asked_; }

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != 0 && message == message_) {
      ++asked_;
      return shell::win32::RunningCopyWindow::kTaken;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }
  static inline UINT message_ = 0;
  static inline std::atomic<int> asked_ = 0;
  HANDLE ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD thread_id_ = 0;
  bool made_ = false;
  std::thread thread_;
};

TEST(RunningCopy, AnAnswerFromAnotherProgramDoesNotEndTheStart) {
  const auto names = shell::win32::RunningCopyNames::of(
      shell::running_copy_key("com.ai-qelvo-chat.dev", qelvo::testing::utf8_path(data_folder())));
  HANDLE mutex = CreateMutexW(nullptr, FALSE, names.mutex.c_str());
  ASSERT_NE(mutex, nullptr);
  {
    AnsweringWindow window(names.window_class, names.message);
    ASSERT_TRUE(window.made());
    // This test program runs as the same user, from another executable.
    Program program(L"");
    ASSERT_TRUE(program.started());
    EXPECT_NE(program.wait_for_window(20s), nullptr) << program.error_output();
    EXPECT_EQ(program.wait_for_exit(0ms), -1) << program.error_output();
    EXPECT_EQ(window.asked(), 0);
  }
  CloseHandle(mutex);
}

}  // namespace
}  // namespace qelvo::win32_test
