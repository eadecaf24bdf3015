#include "shell/gtk/popup_mark.h"

namespace qelvo::shell::gtk {

std::string outside_popups_only(std::string_view script) {
  // A throw is the only way out of a script's top level; it happens before
  // any page code could listen for errors.
  std::string guarded = "if (navigator.userAgent.endsWith('";
  guarded += kPopupUserAgentMark;
  guarded += "')) throw new Error('not the service window');\n";
  guarded += script;
  return guarded;
}

}  // namespace qelvo::shell::gtk
