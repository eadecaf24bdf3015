// The Linux web view's own scripts (linux_ipc.js and page_ipc.js beside this
// file, compiled in): the channel, in a script world of the program's own,
// and window.ipc, in the page's world. Both run first and in the top frame
// only.
#pragma once

#include <string>
#include <string_view>

namespace qelvo::shell::gtk {

extern const std::string_view kLinuxIpcSource;
extern const std::string_view kPageIpcSource;

// The script world the channel lives in. Pages cannot run code in it, and
// the message handler is reachable from it alone.
inline constexpr const char* kChannelWorld = "qelvo-channel";

// The channel: sends `secret` + a frame (shell/page_channel.h) through the
// script-message handler `channel` of kChannelWorld. The native side accepts
// only texts that start with `secret`, strips it, and drops the rest. Stays
// silent in a popup (shell/gtk/popup_mark.h).
std::string linux_ipc_script(std::string_view secret, std::string_view channel);

// window.ipc for the page world, handing texts to the channel.
std::string page_ipc_script();

// `script`, for the page world, with a first statement that ends it in a
// popup. The popup's page world is its opener's to change, so this keeps our
// globals out of it as far as a page world can; the channel it could not reach
// in any case.
std::string outside_popups_only(std::string_view script);

}  // namespace qelvo::shell::gtk
