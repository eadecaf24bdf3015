// How the program's scripts tell a popup's document from the service's.
//
// The engine gives a popup's web view the script set and message channel of
// the view that opened it, whatever view is handed back for the popup. The
// one thing of the popup's own that a script can read before any page code
// runs is the user agent of its settings: a popup's ends with this mark, and
// so is never the main view's. The scripts speak only under the main view's
// exact agent (shell/gtk/ipc_script.h): at the hosts where the engine's
// site-specific quirks replace the agent, the mark is gone, but so is ours.
#pragma once

#include <string_view>

namespace qelvo::shell::gtk {

inline constexpr std::string_view kPopupUserAgentMark = " QelvoChat-Popup";

}  // namespace qelvo::shell::gtk
