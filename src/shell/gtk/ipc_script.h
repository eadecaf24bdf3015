// The Linux web view's own script, to run first and in the top frame only
// (linux_ipc.js beside this file, compiled in).
#pragma once

#include <string>
#include <string_view>

namespace qelvo::shell::gtk {

extern const std::string_view kLinuxIpcSource;

// Defines window.ipc, which sends `secret` + a frame (shell/page_channel.h)
// through the WebKit script-message handler `channel`. The native side
// accepts only texts that start with `secret`, strips it, and drops the rest.
std::string linux_ipc_script(std::string_view secret, std::string_view channel);

}  // namespace qelvo::shell::gtk
