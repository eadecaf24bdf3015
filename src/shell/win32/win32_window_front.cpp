// A later start of the program brings the running copy's window forward.
#include "shell/win32/win32_window.h"

namespace qelvo::shell::win32 {

void Win32NativeWindow::bring_to_front(const std::string&) {
  // Restoring a minimised window brings back its maximised state too.
  if (IsIconic(window_)) {
    ShowWindow(window_, SW_RESTORE);
  } else if (!IsWindowVisible(window_)) {
    ShowWindow(window_, SW_SHOW);
  }
  // Allowed because the later start, which the user just started, let this
  // process take the foreground before it asked.
  SetForegroundWindow(window_);
}

}  // namespace qelvo::shell::win32
