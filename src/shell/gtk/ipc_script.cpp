#include "shell/gtk/ipc_script.h"

#include "shell/gtk/popup_mark.h"
#include "shell/page_channel.h"

namespace qelvo::shell::gtk {

namespace {

// Events on the document, the one thing the page's world and the channel's
// share. The page can see these names; it gains nothing by them, since what
// it can send this way it can send through window.ipc anyway.
constexpr const char* kAskEvent = "qelvo-channel-ask";
constexpr const char* kReadyEvent = "qelvo-channel-ready";
constexpr const char* kMessageEvent = "qelvo-channel-message";

}  // namespace

std::string linux_ipc_script(std::string_view secret, std::string_view channel) {
  return fill_channel_script(kLinuxIpcSource, {{"secret", std::string(secret)},
                                               {"channel", std::string(channel)},
                                               {"popupMark", std::string(kPopupUserAgentMark)},
                                               {"askEvent", kAskEvent},
                                               {"readyEvent", kReadyEvent},
                                               {"messageEvent", kMessageEvent}});
}

std::string page_ipc_script() {
  return fill_channel_script(
      kPageIpcSource,
      {{"askEvent", kAskEvent}, {"readyEvent", kReadyEvent}, {"messageEvent", kMessageEvent}});
}

std::string outside_popups_only(std::string_view script) {
  // An opener can change any built-in of its popup's page world before our
  // scripts run there, so this reads the user agent with nothing but the
  // language itself: the length and the characters of a string. A throw is
  // the only way out of a script's top level; it happens before any page
  // code could listen for errors.
  std::string guarded = "if ((function (a, m) { if (typeof a !== 'string' || a.length < m.length) ";
  guarded += "return false; for (let i = 1; i <= m.length; i++) { if (a[a.length - i] !== ";
  guarded += "m[m.length - i]) return false; } return true; })(navigator.userAgent, '";
  guarded += kPopupUserAgentMark;
  guarded += "')) throw new Error('not the service window');\n";
  guarded += script;
  return guarded;
}

}  // namespace qelvo::shell::gtk
