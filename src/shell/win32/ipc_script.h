// The WebView2 web view's own script, to run first (webview2_ipc.js beside
// this file, compiled in).
#pragma once

#include <string>
#include <string_view>

namespace qelvo::shell::win32 {

extern const std::string_view kWebView2IpcSource;

// Defines window.ipc over window.chrome.webview.postMessage, sending frames
// (shell/page_channel.h), plus the two mouse reports. WebView2's message
// event carries only the top document's messages, so it needs no secret.
std::string webview2_ipc_script();

}  // namespace qelvo::shell::win32
