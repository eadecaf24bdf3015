// Opening an address outside the program really starts a program: the one
// named, or the handler registered for the address's scheme. A recorder
// built with the tests stands in for both and writes down how it was started.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "shell/win32/system_functions.h"
#include "shell/win32/win32_platform.h"

namespace qelvo::shell::win32 {
namespace {

using namespace std::chrono_literals;

class ShellOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    record_ = std::filesystem::temp_directory_path() /
              ("qelvo-shell-open-" + std::to_string(GetCurrentProcessId()) + ".record");
    std::filesystem::remove(record_);
    SetEnvironmentVariableW(L"QELVO_RECORDER_LOG", record_.wstring().c_str());
  }
  void TearDown() override {
    SetEnvironmentVariableW(L"QELVO_RECORDER_LOG", nullptr);
    std::filesystem::remove(record_);
  }

  // How the recorder was started, once it has written it down.
  std::vector<std::string> wait_for_record() {
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (!std::filesystem::exists(record_) && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(50ms);
    }
    std::vector<std::string> lines;
    {
      std::ifstream file(record_, std::ios::binary);
      for (std::string line; std::getline(file, line);) lines.push_back(line);
    }
    std::filesystem::remove(record_);
    return lines;
  }

  static std::string working_folder() {
    wchar_t folder[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, folder);
    return to_utf8(folder);
  }

  Win32Platform platform_;
  std::filesystem::path record_;
};

std::string recorder_path() {
  std::string path = QELVO_RECORDER_PATH;
  for (char& c : path) c = c == '/' ? '\\' : c;
  return path;
}

// What a page may ask to open, and the one argument it must arrive as: only
// a double quote is written as %22, which means the same in an address.
const std::pair<std::string, std::string> kAddresses[] = {
    {"https://chat.qelvo.test/a b?c=d&e=f", "https://chat.qelvo.test/a b?c=d&e=f"},
    {"https://x.test/\" --new-window \"calc", "https://x.test/%22 --new-window %22calc"},
    {"https://x.test/dir\\", "https://x.test/dir\\"},
    {"mailto:m\xC3\xBCller@x.test?subject=%20hi", "mailto:m\xC3\xBCller@x.test?subject=%20hi"},
    {"tel:+1 (555) 0100 & echo ^ | <x>", "tel:+1 (555) 0100 & echo ^ | <x>"},
};

TEST_F(ShellOpenTest, TheNamedProgramGetsTheAddressAsItsOneArgument) {
  for (const auto& [address, argument] : kAddresses) {
    SCOPED_TRACE(address);
    const auto opened = platform_.open_external(address, recorder_path());
    ASSERT_TRUE(opened.ok()) << opened.error();
    EXPECT_EQ(
        wait_for_record(),
        (std::vector<std::string>{"argument " + argument, "folder " + working_folder(), "show 5"}));
  }
}

// The scheme's handler, as a program that installs one registers it (among
// the classes of the machine: Wine looks for schemes only there). Its default
// verb is another, so only an explicit "open" reaches the recorder without
// the extra argument.
class SchemeHandler {
 public:
  explicit SchemeHandler(const std::wstring& scheme) : key_(scheme) {
    const std::wstring recorder = to_wide(recorder_path());
    set(L"", L"", L"URL:QelvoChat test scheme");
    set(L"", L"URL Protocol", L"");
    set(L"\\shell", L"", L"print");
    set(L"\\shell\\open\\command", L"", L"\"" + recorder + L"\" \"%1\"");
    set(L"\\shell\\print\\command", L"", L"\"" + recorder + L"\" print \"%1\"");
  }
  ~SchemeHandler() { RegDeleteTreeW(HKEY_CLASSES_ROOT, key_.c_str()); }

 private:
  void set(const std::wstring& subkey, const wchar_t* name, const std::wstring& value) {
    HKEY key = nullptr;
    const std::wstring path = key_ + subkey;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS) {
      ADD_FAILURE() << "cannot register the scheme";
      return;
    }
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
  }

  std::wstring key_;
};

TEST_F(ShellOpenTest, WithoutAProgramTheSchemesHandlerOpensTheAddress) {
  const std::string scheme = "qelvo-record-" + std::to_string(GetCurrentProcessId());
  SchemeHandler handler(to_wide(scheme));
  for (const auto& [address, argument] : kAddresses) {
    const std::string rest = address.substr(address.find(':'));
    SCOPED_TRACE(scheme + rest);
    const auto opened = platform_.open_external(scheme + rest, std::nullopt);
    ASSERT_TRUE(opened.ok()) << opened.error();
    EXPECT_EQ(wait_for_record(),
              (std::vector<std::string>{"argument " + scheme + argument.substr(argument.find(':')),
                                        "folder " + working_folder(), "show 5"}));
  }
}

}  // namespace
}  // namespace qelvo::shell::win32
