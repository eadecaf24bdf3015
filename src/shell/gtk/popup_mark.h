// How the program's scripts tell a popup's document from the service's.
//
// The engine gives a popup's web view the script set and message channel of
// the view that opened it, whatever view is handed back for the popup. The
// one thing of the popup's own that a script can read before any page code
// runs is the user agent of its settings: a popup's ends with this mark, and
// every script of the program stops at once where it finds it.
#pragma once

#include <string>
#include <string_view>

namespace qelvo::shell::gtk {

inline constexpr std::string_view kPopupUserAgentMark = " QelvoChat-Popup";

// `script` with a first statement that ends it in a popup.
std::string outside_popups_only(std::string_view script);

}  // namespace qelvo::shell::gtk
