// The one shape every text a page posts must have.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/errors.h"
#include "support/json/json.h"
#include "support/result.h"

namespace qelvo::bridge {

struct BridgeMessage {
  std::string cmd;
  std::optional<std::string> module;  // present: a built-in module command
  uint64_t callback = 0;
  uint64_t error = 0;
  // Every other member, in the order the page sent them.
  json::Value payload = json::Value::object();
};

Result<BridgeMessage, json::Error> parse_bridge_message(std::string_view text);

// How a reader failure reaches the page: an unknown name is an unknown API,
// anything else a JSON error.
shell::ShellError shell_error_from(const json::Error& error);

}  // namespace qelvo::bridge
