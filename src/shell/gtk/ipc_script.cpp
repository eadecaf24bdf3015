#include "shell/gtk/ipc_script.h"

#include "shell/page_channel.h"

namespace qelvo::shell::gtk {

namespace {

// Events on the document, the one thing the page's world and the channel's
// share. The page can see these names; it gains nothing by them, since what
// it can send this way it can send through window.ipc anyway.
constexpr const char* kAskEvent = "qelvo-channel-ask";
constexpr const char* kReadyEvent = "qelvo-channel-ready";
constexpr const char* kMessageEvent = "qelvo-channel-message";
// Page code can dispatch this one as well: the top document saying that it
// prints is no more than its print() would have said.
constexpr const char* kPrintEvent = "qelvo-print-asked";

}  // namespace

std::string linux_ipc_script(std::string_view secret, std::string_view channel,
                             std::string_view main_agent) {
  return fill_channel_script(kLinuxIpcSource, {{"secret", std::string(secret)},
                                               {"channel", std::string(channel)},
                                               {"mainAgent", std::string(main_agent)},
                                               {"askEvent", kAskEvent},
                                               {"readyEvent", kReadyEvent},
                                               {"messageEvent", kMessageEvent},
                                               {"printEvent", kPrintEvent}});
}

std::string page_print_script() {
  return fill_channel_script(kPagePrintSource, {{"printEvent", kPrintEvent}});
}

std::string page_ipc_script() {
  return fill_channel_script(
      kPageIpcSource,
      {{"askEvent", kAskEvent}, {"readyEvent", kReadyEvent}, {"messageEvent", kMessageEvent}});
}

std::string in_main_view_only(std::string_view script, std::string_view main_agent) {
  // An opener can change any built-in of its popup's page world before our
  // scripts run there, so this compares the user agent with nothing but the
  // language itself: the length and the characters of a string. A throw is
  // the only way out of a script's top level; it happens before any page
  // code could listen for errors.
  constexpr std::string_view kGuard =
      "if ((function (a, m) { if (typeof a !== 'string' || a.length !== m.length) return true; "
      "for (let i = 0; i < m.length; i++) { if (a[i] !== m[i]) return true; } return false; })"
      "(navigator.userAgent, __QELVO_CONST_mainAgent__)) throw new Error('not the service "
      "window');\n";
  return fill_channel_script(kGuard, {{"mainAgent", std::string(main_agent)}}) +
         std::string(script);
}

}  // namespace qelvo::shell::gtk
