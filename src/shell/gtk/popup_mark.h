// How the program's channel tells a popup's document from the service's.
//
// The engine gives a popup's web view the script set and message channel of
// the view that opened it, whatever view is handed back for the popup. The
// one thing of the popup's own that a script can read before any page code
// runs is the user agent of its settings: a popup's ends with this mark. The
// channel reads it in its own script world (shell/gtk/ipc_script.h), where
// nothing an opener did to the popup's first document can change the answer,
// and stays silent; the page world's scripts stop where it does not answer.
#pragma once

#include <string_view>

namespace qelvo::shell::gtk {

inline constexpr std::string_view kPopupUserAgentMark = " QelvoChat-Popup";

}  // namespace qelvo::shell::gtk
