// The Windows installer as a user runs it, in a Wine prefix of its own: what
// it puts where, the installed program started, what the uninstaller leaves,
// and what the installer says when the WebView2 runtime is missing.
#include <windows.h>
// After windows.h, which they build on.
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "win32/program_process.h"
#include "win32/utf8_text.h"

namespace qelvo::package_test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using win32_test::Program;
using win32_test::utf8;

constexpr const wchar_t* kUninstallKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\com.ai-qelvo-chat.dev";
// Where Microsoft documents that the runtime registers itself.
constexpr const wchar_t* kRuntimeClient =
    L"Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
// The warning in the user's interface language, as the installer picks it.
// CTest runs the warning's case once more under each Chinese language, named
// in QELVO_TEST_UI_LANGUAGE, so that a language Wine did not take fails
// rather than passing in English.
std::wstring runtime_missing_text() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH,
                   LOCALE_ALLOW_NEUTRAL_NAMES);
  const std::wstring language = name;
  if (const char* wanted = std::getenv("QELVO_TEST_UI_LANGUAGE")) {
    EXPECT_EQ(utf8(language), wanted);
  }
  if (language == L"zh-CN") {
    return L"QelvoChat 需要 Microsoft Edge WebView2 Runtime，但这台电脑上尚未安装";
  }
  if (language == L"zh-TW" || language == L"zh-HK") {
    return L"QelvoChat 需要 Microsoft Edge WebView2 Runtime，但這部電腦尚未安裝";
  }
  return L"QelvoChat needs the Microsoft Edge WebView2 Runtime, which is not installed on this "
         L"computer: download it from https://developer.microsoft.com/microsoft-edge/webview2/ "
         L"(Windows 7 needs runtime version 109).";
}

fs::path known_folder(REFKNOWNFOLDERID id) {
  wchar_t* path = nullptr;
  fs::path folder;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path))) folder = path;
  CoTaskMemFree(path);
  return folder;
}

fs::path install_folder() {
  return known_folder(FOLDERID_LocalAppData) / L"Programs" / L"QelvoChat";
}
fs::path shortcut() {
  return known_folder(FOLDERID_Programs) / L"QelvoChat.lnk";
}
fs::path data_folder() {
  return known_folder(FOLDERID_LocalAppData) / L"com.ai-qelvo-chat.dev";
}

std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::optional<std::wstring> registry_text(HKEY root, const std::wstring& key, const wchar_t* name) {
  wchar_t value[1024] = {};
  DWORD bytes = sizeof(value);
  if (RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &bytes) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return std::wstring(value);
}

// The target of a shell link, read the way Explorer reads it.
std::wstring link_target(const fs::path& link) {
  std::wstring target;
  IShellLinkW* shell_link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&shell_link)))) {
    return target;
  }
  IPersistFile* file = nullptr;
  if (SUCCEEDED(shell_link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    wchar_t path[MAX_PATH] = {};
    if (SUCCEEDED(file->Load(link.c_str(), STGM_READ)) &&
        SUCCEEDED(shell_link->GetPath(path, MAX_PATH, nullptr, 0))) {
      target = path;
    }
    file->Release();
  }
  shell_link->Release();
  return target;
}

// Runs a program and waits until it, and every process it started, has
// ended: the uninstaller hands its work to a copy of itself in the temporary
// folder so that it can delete its own file.
std::optional<DWORD> run_to_the_end(const std::wstring& command_line) {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  HANDLE port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
  JOBOBJECT_ASSOCIATE_COMPLETION_PORT association{job, port};
  SetInformationJobObject(job, JobObjectAssociateCompletionPortInformation, &association,
                          sizeof(association));
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  std::wstring command = command_line;
  std::optional<DWORD> status;
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                     nullptr, &startup, &process)) {
    AssignProcessToJobObject(job, process.hProcess);
    ResumeThread(process.hThread);
    const auto end = std::chrono::steady_clock::now() + 120s;
    for (;;) {
      DWORD message = 0;
      ULONG_PTR key = 0;
      LPOVERLAPPED detail = nullptr;
      if (!GetQueuedCompletionStatus(port, &message, &key, &detail, 1000)) {
        if (std::chrono::steady_clock::now() > end) break;
        continue;
      }
      if (message == JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO) {
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        status = code;
        break;
      }
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(port);
  CloseHandle(job);
  return status;
}

std::wstring quoted(const fs::path& path) {
  return L"\"" + path.wstring() + L"\"";
}

std::optional<DWORD> install_silently() {
  return run_to_the_end(quoted(QELVO_INSTALLER) + L" /S");
}
std::optional<DWORD> uninstall_silently() {
  return run_to_the_end(quoted(install_folder() / L"Uninstall.exe") + L" /S");
}

class InstallerTest : public ::testing::Test {
 protected:
  void SetUp() override { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  void TearDown() override {
    if (fs::exists(install_folder() / L"Uninstall.exe")) uninstall_silently();
    CoUninitialize();
  }
};

TEST_F(InstallerTest, SilentInstallPutsTheProgramTheShortcutAndTheUninstallEntryInPlace) {
  ASSERT_EQ(install_silently(), DWORD{0});

  const fs::path program = install_folder() / L"QelvoChat.exe";
  EXPECT_EQ(contents(program), contents(QELVO_PROGRAM_PATH)) << "the installed executable";
  EXPECT_TRUE(fs::exists(install_folder() / L"Uninstall.exe"));
  // No loader travels unless the builder names one.
  EXPECT_FALSE(fs::exists(install_folder() / L"WebView2Loader.dll"));
  EXPECT_TRUE(fs::equivalent(link_target(shortcut()), program)) << shortcut();

  const std::wstring folder = install_folder().wstring();
  const struct {
    const wchar_t* name;
    std::wstring value;
  } entry[] = {
      {L"DisplayName", L"QelvoChat Win7"},
      {L"DisplayVersion", L"1.0.1"},
      {L"Publisher", L"Qelvo"},
      {L"DisplayIcon", folder + L"\\QelvoChat.exe,0"},
      {L"UninstallString", L"\"" + folder + L"\\Uninstall.exe\""},
  };
  for (const auto& [name, value] : entry) {
    EXPECT_EQ(registry_text(HKEY_CURRENT_USER, kUninstallKey, name), value) << utf8(name);
  }
}

TEST_F(InstallerTest, InstalledProgramRunsAndItsDataFolderOutlivesTheUninstaller) {
  ASSERT_EQ(install_silently(), DWORD{0});
  const fs::path program = install_folder() / L"QelvoChat.exe";
  // The stand-in loader takes the runtime's place; the page closes itself.
  const fs::path loader = install_folder() / L"WebView2Loader.dll";
  fs::copy_file(QELVO_LOADER_DOUBLE, loader);
  const fs::path script = fs::temp_directory_path() / L"installer-test-page.txt";
  std::ofstream(script) << "page-close\n";
  SetEnvironmentVariableW(L"QELVO_WEBVIEW2_DOUBLE_SCRIPT", script.c_str());
  {
    Program started(L"", program.string());
    ASSERT_TRUE(started.started());
    EXPECT_EQ(started.wait_for_exit(60s), 0) << started.error_output();
  }
  SetEnvironmentVariableW(L"QELVO_WEBVIEW2_DOUBLE_SCRIPT", nullptr);
  ASSERT_TRUE(fs::is_directory(data_folder()));
  std::ofstream(data_folder() / L"kept-by-the-runtime") << "sign-in";
  fs::remove(loader);

  ASSERT_EQ(uninstall_silently(), DWORD{0});
  EXPECT_FALSE(fs::exists(install_folder())) << "every installed file and the folder go";
  EXPECT_FALSE(fs::exists(shortcut()));
  EXPECT_EQ(registry_text(HKEY_CURRENT_USER, kUninstallKey, L"DisplayName"), std::nullopt);
  EXPECT_EQ(contents(data_folder() / L"kept-by-the-runtime"), "sign-in");
}

// What Explorer shows of the installer file before it is run.
TEST(InstallerFile, CarriesTheProductsVersionRecordAndIcon) {
  const std::wstring installer = fs::path(QELVO_INSTALLER).wstring();
  DWORD ignored = 0;
  std::vector<char> record(GetFileVersionInfoSizeW(installer.c_str(), &ignored));
  ASSERT_FALSE(record.empty());
  ASSERT_TRUE(
      GetFileVersionInfoW(installer.c_str(), 0, static_cast<DWORD>(record.size()), record.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(record.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwProductVersionMS, DWORD{0x00010000});  // 1.0
  EXPECT_EQ(fixed->dwProductVersionLS, DWORD{0x00010000});  // .1.0

  const struct {
    const wchar_t* key;
    const wchar_t* value;
  } strings[] = {{L"ProductName", L"QelvoChat Win7"},
                 {L"ProductVersion", L"1.0.1"},
                 {L"CompanyName", L"Qelvo"}};
  // The string table is where the record's own list of translations says:
  // makensis names it after language 0 and a code page of the languages it
  // loaded.
  struct Translation {
    WORD language, code_page;
  }* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
  ASSERT_GE(length, sizeof(Translation));
  wchar_t table[32] = {};
  swprintf(table, 32, L"\\StringFileInfo\\%04x%04x\\", translation->language,
           translation->code_page);
  for (const auto& [key, value] : strings) {
    wchar_t* found = nullptr;
    const std::wstring path = table + std::wstring(key);
    ASSERT_TRUE(
        VerQueryValueW(record.data(), path.c_str(), reinterpret_cast<void**>(&found), &length))
        << utf8(key);
    EXPECT_EQ(std::wstring(found), value) << utf8(key);
  }
  EXPECT_GE(ExtractIconExW(installer.c_str(), -1, nullptr, nullptr, 0), 1u);
}

// The texts of a window and of its controls, one per line.
BOOL CALLBACK add_text(HWND window, LPARAM texts) {
  wchar_t text[1024] = {};
  GetWindowTextW(window, text, 1024);
  *reinterpret_cast<std::wstring*>(texts) += std::wstring(text) + L"\n";
  return TRUE;
}

std::wstring texts_of(HWND window) {
  std::wstring texts;
  add_text(window, reinterpret_cast<LPARAM>(&texts));
  EnumChildWindows(window, add_text, reinterpret_cast<LPARAM>(&texts));
  return texts;
}

struct RuntimeCase {
  const char* name;
  HKEY root;           // nullptr: nothing registered
  const wchar_t* key;  // below root, before kRuntimeClient
  const wchar_t* version;
  bool runtime_found;
};

class RuntimeCheckTest : public ::testing::TestWithParam<RuntimeCase> {
 protected:
  void SetUp() override {
    const auto& c = GetParam();
    if (c.root) {
      key_ = std::wstring(c.key) + kRuntimeClient;
      HKEY created = nullptr;
      ASSERT_EQ(RegCreateKeyExW(c.root, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                &created, nullptr),
                ERROR_SUCCESS);
      const DWORD bytes = static_cast<DWORD>((wcslen(c.version) + 1) * sizeof(wchar_t));
      RegSetValueExW(created, L"pv", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.version), bytes);
      RegCloseKey(created);
    }
  }
  void TearDown() override {
    if (!key_.empty()) RegDeleteTreeW(GetParam().root, key_.c_str());
  }
  std::wstring key_;
};

// Starts the installer as a user would, by a double click, and reads the
// first window it shows: the warning, or else the installer's own pages.
TEST_P(RuntimeCheckTest, InstallerWarnsExactlyWhenNoRuntimeIsRegistered) {
  Program installer(L"", fs::path(QELVO_INSTALLER).string());
  ASSERT_TRUE(installer.started());
  const HWND first = installer.wait_for_window(60s);
  ASSERT_NE(first, nullptr) << "the installer showed no window";
  const std::wstring texts = texts_of(first);

  if (GetParam().runtime_found) {
    EXPECT_EQ(texts.find(L"WebView2"), std::wstring::npos) << utf8(texts);
    return;
  }
  EXPECT_NE(texts.find(runtime_missing_text()), std::wstring::npos) << utf8(texts);
  // Said, not refused: after OK the installer goes on to its pages.
  PostMessageW(first, WM_COMMAND, IDOK, 0);
  HWND next = nullptr;
  for (int i = 0; i < 300 && (!next || next == first); ++i) {
    std::this_thread::sleep_for(100ms);
    next = installer.wait_for_window(1s);
  }
  ASSERT_NE(next, nullptr);
  EXPECT_NE(next, first);
  EXPECT_NE(texts_of(next).find(L"QelvoChat"), std::wstring::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Registrations, RuntimeCheckTest,
    ::testing::Values(RuntimeCase{"Nothing", nullptr, nullptr, nullptr, false},
                      RuntimeCase{"PerMachine", HKEY_LOCAL_MACHINE, L"SOFTWARE\\WOW6432Node\\",
                                  L"109.0.1518.140", true},
                      RuntimeCase{"PerUser", HKEY_CURRENT_USER, L"Software\\", L"131.0.2903.112",
                                  true},
                      // The updater leaves this behind when the runtime is removed.
                      RuntimeCase{"RemovedPerMachine", HKEY_LOCAL_MACHINE,
                                  L"SOFTWARE\\WOW6432Node\\", L"0.0.0.0", false},
                      RuntimeCase{"EmptyPerUser", HKEY_CURRENT_USER, L"Software\\", L"", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qelvo::package_test
