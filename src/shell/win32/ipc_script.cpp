/*
 * Passes the embedded script source through fill_channel_script() and returns the result.
 */
#include "shell/win32/ipc_script.h"

#include "shell/page_channel.h"

namespace qelvo::shell::win32 {

std::string webview2_ipc_script() {
  return fill_channel_script(kWebView2IpcSource);
}

}  // namespace qelvo::shell::win32
