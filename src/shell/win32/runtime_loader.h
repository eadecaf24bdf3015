// Starting the WebView2 runtime. A builder may put Microsoft's
// WebView2Loader.dll beside the program, and then it does the work; without
// it the program finds the installed runtime itself and calls the runtime's
// own entry point, so a release is the executable alone. Everything about
// how the runtime is found and started lives behind this one function.
#pragma once

#include <windows.h>

#include <string>

#include "shell/win32/webview2_abi.h"
#include "support/result.h"

namespace qelvo::shell::win32 {

// Asks for a new environment; it arrives later through `handler`, on this
// thread, which must keep its messages flowing. `user_data_folder` may be
// null. On success, the way the runtime was reached, in words that complete
// a failure report ("WebView2Loader.dll", "the WebView2 runtime 120.0.2210.91
// (Stable machine-wide)"); on failure, the whole report.
Result<std::string, std::string> start_environment(
    LPCWSTR user_data_folder, wv2::ICoreWebView2EnvironmentOptions* options,
    wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

}  // namespace qelvo::shell::win32
