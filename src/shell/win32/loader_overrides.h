// The WebView2 loader's own overrides: environment variables and group
// policy values that a user or an administrator sets to steer which runtime
// the program uses and how. WebView2Loader.dll reads them itself; when the
// program finds the runtime without it, it reads them here, the same way.
#pragma once

#include <optional>
#include <string>

namespace qelvo::shell::win32 {

// One loader setting and where its value came from, for the report of a
// failed start ("WEBVIEW2_USER_DATA_FOLDER", "policy BrowserExecutableFolder
// (HKLM, QelvoChat.exe)").
struct LoaderOverride {
  std::wstring value;
  std::string source;
};

// Each setting: its environment variable, else its policy value, else none
// (the program's own value stands). A variable that is set but empty still
// counts, so the policy is not read.
struct LoaderOverrides {
  std::optional<LoaderOverride> browser_folder;
  std::optional<LoaderOverride> user_data_folder;
  std::optional<LoaderOverride> additional_arguments;
  std::optional<LoaderOverride> channel_search_kind;
  std::optional<LoaderOverride> release_channels;
  std::optional<LoaderOverride> release_channel_preference;
};

LoaderOverrides read_loader_overrides();

}  // namespace qelvo::shell::win32
