#include "shell/gtk/ipc_script.h"

#include "shell/page_channel.h"

namespace qelvo::shell::gtk {

std::string linux_ipc_script(std::string_view secret, std::string_view channel) {
  return fill_channel_script(kLinuxIpcSource,
                             {{"secret", std::string(secret)}, {"channel", std::string(channel)}});
}

}  // namespace qelvo::shell::gtk
