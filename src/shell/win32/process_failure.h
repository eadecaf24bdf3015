// WebView2's process failures in the shell's terms, and the plain page a
// window shows once it stops trying (the Windows edition has no page of its
// own over the web view).
#pragma once

#include <string>

#include "shell/process_recovery.h"
#include "shell/win32/webview2_abi.h"

namespace qelvo::shell::win32 {

// Which of the engine's processes a ProcessFailed kind names.
EngineProcess engine_process_of(wv2::ProcessFailedKind kind);

// The page, for NavigateToString; its link loads `service_address`.
std::wstring stopped_page_html(const std::string& service_address);

}  // namespace qelvo::shell::win32
