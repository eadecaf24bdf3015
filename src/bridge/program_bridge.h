// Puts the page bridge into the shell: the page scripts of every document,
// the handling of page messages, the built-in services and page events.
#pragma once

#include "bridge/page_bridge.h"
#include "settings/app_settings.h"
#include "shell/shell.h"

namespace qelvo::bridge {

void install_page_bridge(shell::ShellBuilder& builder, SharedSettings settings,
                         AppCommandHandler app_commands);

}  // namespace qelvo::bridge
