// The application's own command: greet.
#pragma once

#include <memory>
#include <string>

#include "bridge/reply.h"
#include "shell/window.h"
#include "support/json/json.h"

namespace qelvo::bridge {

// Answers "greet" and refuses every other name; replies exactly once, before
// it returns.
void handle_app_command(const std::string& cmd, const json::Value& payload,
                        const std::shared_ptr<shell::Window>& window, const ReplyHandle& reply);

}  // namespace qelvo::bridge
