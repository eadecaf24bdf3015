// The Event module's commands, as the module dispatcher decodes them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "support/json/json.h"

namespace qelvo::bridge {

struct ListenCommand {
  std::string event;
  std::optional<std::string> window_label;
  uint64_t handler = 0;  // the page's lasting callback id
};

struct UnlistenCommand {
  std::string event;
  uint32_t event_id = 0;
};

struct EmitCommand {
  std::string event;
  std::optional<std::string> window_label;
  std::optional<json::Value> payload;
};

using EventCommand = std::variant<ListenCommand, UnlistenCommand, EmitCommand>;

}  // namespace qelvo::bridge
