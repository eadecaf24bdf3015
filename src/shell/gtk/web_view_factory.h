// The WebKitGTK web view with the program's fixed settings and its profile in
// the data folder.
#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

#include "shell/window_layer.h"

namespace qelvo::shell::gtk {

// The script-message channel the web view's own script posts through, in its
// own script world (shell/gtk/ipc_script.h).
inline constexpr const char* kMessageChannel = "ipc";

// A new, floating web view; its user content manager already carries the
// channel script with `secret` (first, in the channel's world), window.ipc
// and the page scripts, and the message channel. Scripts run in the top
// frame only: frames inside the page never get the bridge. Nor do popups the
// page opens: the scripts speak only under the main view's own user agent
// (shell/gtk/ipc_script.h).
WebKitWebView* make_web_view(const WindowSpec& plan, std::string_view secret);

}  // namespace qelvo::shell::gtk
