// The three scripts through which the native side changes a page's listener
// registry and hands it events. The page scripts and the service's web
// application read exactly this shape, so the texts are fixed to the
// character; values go in unescaped because event names and labels are
// restricted to characters that need no escaping, and the JSON texts already
// are valid script expressions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/json/json.h"

namespace qelvo::bridge {

// One event as every page receives it, written once and reused for each
// window it goes to.
struct EventData {
  std::string event;         // JSON string
  std::string window_label;  // the sender's label, as a JSON string
  std::string payload;       // compact JSON; "null" when there is none

  static EventData make(std::string_view event, std::string_view sender_label,
                        const std::optional<json::Value>& payload);
};

// Adds listener `listener_id` for `event` to the registry `registry`; the
// listener calls the page's lasting callback `callback_id`.
std::string listen_script(std::string_view registry, std::string_view event, uint32_t listener_id,
                          const std::optional<std::string>& target_label, uint64_t callback_id);

// Removes listener `listener_id` from the registry's list for `event`, if it
// is there.
std::string unlisten_script(std::string_view registry, std::string_view event,
                            uint32_t listener_id);

// Calls the page's event-delivery function `delivery_function` with `data`.
std::string delivery_script(std::string_view delivery_function, const EventData& data);

}  // namespace qelvo::bridge
