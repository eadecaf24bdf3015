// Fake WebView2 runtime installs inside the test's own Wine prefix: the
// runtime double (built as EmbeddedBrowserWebView.dll) copied into version
// folders, and the registry values and policies through which the program
// finds one.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

namespace qelvo::win32_test {

// The updater's client ids of the four channels, most stable first.
inline constexpr const wchar_t* kChannelIds[] = {
    L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}",  // Stable
    L"{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}",  // Beta
    L"{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}",  // Dev
    L"{65C35B14-6C1D-4122-AC46-7148CC9D6497}",  // Canary
};
enum Channel { kStable, kBeta, kDev, kCanary };

inline constexpr const wchar_t* kClientState = L"Software\\Microsoft\\EdgeUpdate\\ClientState\\";
inline constexpr const wchar_t* kPolicies = L"Software\\Policies\\Microsoft\\Edge\\WebView2";
inline constexpr const wchar_t* kLibraryInFolder = L"EBWebView\\x64\\EmbeddedBrowserWebView.dll";

// Machine-wide installs are recorded in the 32-bit view.
inline REGSAM view_of(HKEY root) {
  return root == HKEY_LOCAL_MACHINE ? KEY_WOW64_32KEY : 0;
}

inline bool set_text(HKEY root, const std::wstring& key, const std::wstring& name,
                     const std::wstring& value, DWORD type = REG_SZ) {
  HKEY opened = nullptr;
  if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE | view_of(root), nullptr,
                      &opened, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const LONG set =
      RegSetValueExW(opened, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(opened);
  return set == ERROR_SUCCESS;
}

// A channel's install record: its version folder.
inline bool register_install(HKEY root, Channel channel, const std::filesystem::path& folder,
                             DWORD type = REG_SZ) {
  return set_text(root, std::wstring(kClientState) + kChannelIds[channel], L"EBWebView",
                  std::filesystem::path(folder).make_preferred().wstring(), type);
}

// Every install record and loader policy, in both roots, so that each case
// starts from a machine without a runtime.
inline void forget_installs_and_policies() {
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    for (const wchar_t* id : kChannelIds) {
      RegDeleteKeyExW(root, (std::wstring(kClientState) + id).c_str(), view_of(root), 0);
    }
    RegDeleteTreeW(root, kPolicies);
  }
}

// The runtime double (or one of its copies with another version record) as
// a runtime's library in `version_folder`.
inline bool install_runtime(const std::filesystem::path& version_folder,
                            const char* double_library = QELVO_RUNTIME_DOUBLE) {
  const auto library = version_folder / kLibraryInFolder;
  std::error_code failed;
  std::filesystem::create_directories(library.parent_path(), failed);
  return !failed &&
         std::filesystem::copy_file(double_library, library,
                                    std::filesystem::copy_options::overwrite_existing, failed);
}

}  // namespace qelvo::win32_test
