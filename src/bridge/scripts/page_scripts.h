// The scripts every document in a window gets before its own: the page half
// of the bridge.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qelvo {
struct AppSettings;
}

namespace qelvo::bridge {

struct PageScriptSettings {
  bool freeze_object_prototype = false;
  bool inject_global_api = false;
  // The scheme of convertFileSrc addresses: "http" when set, else "https".
  bool local_content_over_http = false;
};

PageScriptSettings page_script_settings(const AppSettings& settings);

// The post-message, metadata and main scripts, in the order the web view must
// register them. `labels` lists every window known now, `label` included.
std::vector<std::string> build_page_scripts(std::string_view label,
                                            const std::vector<std::string>& labels,
                                            const PageScriptSettings& settings);

// Drops the closed window from the metadata of a page that is still open.
// `label` must obey the window label rule (no quotes, no backslashes).
std::string window_closed_script(std::string_view label);

// Window property names of the event-delivery function and the listener
// registry: random UUIDs, made on first use and the same for the rest of the
// process, so that a page cannot know them in advance.
struct PageNames {
  std::string event_delivery_function;
  std::string listener_registry;
};
const PageNames& page_names();

// What the web view's own script (Linux and Windows) posts on mouse presses and moves. The
// web view layer consumes these texts before the bridge sees them.
inline constexpr const char* kLeftMouseDownMessage = "__WEBVIEW_LEFT_MOUSE_DOWN__";
inline constexpr const char* kMouseMoveMessage = "__WEBVIEW_MOUSE_MOVE__";

// The Linux web view's own script, to run first and in the top frame only. It
// defines window.ipc, which sends `secret` + text through the WebKit script
// message handler `channel`; the native side accepts only texts that start
// with `secret`, strips it, and drops everything else.
std::string linux_ipc_script(std::string_view secret, std::string_view channel);

// The WebView2 web view's own script, to run first: window.ipc over
// window.chrome.webview.postMessage, plus the two mouse reports. WebView2's
// message event carries only the top document's messages, so it needs no
// secret.
std::string webview2_ipc_script();

}  // namespace qelvo::bridge
