// The Linux web view's own scripts (linux_ipc.js, page_ipc.js and
// page_print.js beside this file, compiled in): the channel, in a script
// world of the program's own, and window.ipc, in the page's world, run first
// and in the top frame only; the print guard runs in every frame's page
// world.
#pragma once

#include <string>
#include <string_view>

namespace qelvo::shell::gtk {

extern const std::string_view kLinuxIpcSource;
extern const std::string_view kPageIpcSource;
extern const std::string_view kPagePrintSource;

// The script world the channel lives in. Pages cannot run code in it, and
// the message handler is reachable from it alone.
inline constexpr const char* kChannelWorld = "qelvo-channel";

// The channel: sends `secret` + a frame (shell/page_channel.h) through the
// script-message handler `channel` of kChannelWorld. The native side accepts
// only texts that start with `secret`, strips it, and drops the rest.
//
// It speaks only where the user agent is exactly `main_agent`, the main web
// view's own. A popup's web view runs the scripts of the view that opened
// it, and its user agent ends in a mark of its own (shell/gtk/popup_mark.h);
// at the hosts where the engine puts a user agent of its own in place of
// ours (its site-specific quirks), the mark is gone, and so is our agent.
// Read in the channel's world, where no page can change how it reads.
std::string linux_ipc_script(std::string_view secret, std::string_view channel,
                             std::string_view main_agent);

// window.ipc for the page world, handing texts to the channel.
std::string page_ipc_script();

// For the page world of every frame: print() of a document of the top's
// origin tells the channel first (page_print.js).
std::string page_print_script();

// `script`, for the page world, with a first statement that ends it unless
// the user agent is exactly `main_agent`. The popup's page world is its
// opener's to change, so this keeps our globals out of it as far as a page
// world can; the channel it could not reach in any case.
std::string in_main_view_only(std::string_view script, std::string_view main_agent);

}  // namespace qelvo::shell::gtk
