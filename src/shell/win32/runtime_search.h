// Finding an installed WebView2 runtime the way WebView2Loader.dll does, so
// that the program needs no loader beside it: a fixed runtime folder when one
// is named, else the installs that Microsoft's updater records, channel by
// channel.
#pragma once

#include <string>

#include "shell/win32/loader_overrides.h"
#include "support/result.h"

namespace qelvo::shell::win32 {

// The runtime's entry library and how it was found.
struct RuntimeInstall {
  std::wstring library;  // ...\EBWebView\<arch>\EmbeddedBrowserWebView.dll
  int runtime_type = 0;  // 0 installed, 1 fixed folder
  std::string description;
};

// The runtime paired with SDK 1.0.1210.39, the first release that has every
// interface we declare (ICoreWebView2_13 and the profile). Windows 7 stops at
// runtime 109, which satisfies it. Older installs are passed over as if they
// were not there: the program could not work with them.
inline constexpr const wchar_t* kOldestUsableRuntime = L"101.0.1210.39";

// On failure, one line that says what was looked for and why nothing fitted.
Result<RuntimeInstall, std::string> find_runtime(const LoaderOverrides& overrides);

}  // namespace qelvo::shell::win32
