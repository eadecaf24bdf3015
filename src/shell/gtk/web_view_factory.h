// The WebKitGTK web view with the program's fixed settings and its profile in
// the data folder.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/window_layer.h"

namespace qelvo::shell::gtk {

// The script-message channel the page posts bridge messages through
// (window.webkit.messageHandlers.ipc).
inline constexpr const char* kMessageChannel = "ipc";

// A new, floating web view; its user content manager already carries the
// page scripts and the message channel.
WebKitWebView* make_web_view(const WindowSpec& spec);

}  // namespace qelvo::shell::gtk
