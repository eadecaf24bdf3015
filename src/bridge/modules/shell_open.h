// Shell "open": hands an address that the open pattern allows to the
// system's handler or to a named browser.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "bridge/bridge_host.h"
#include "bridge/modules/module_request.h"
#include "support/json/json.h"
#include "support/result.h"

namespace qelvo::bridge {

// The program to start for a "with" value, compared after full lower-casing;
// none when the name is not one we know.
std::optional<std::string> program_for(std::string_view with);

// Checks the address, then opens it through the host. Answers null, or the
// text the page receives.
Result<json::Value, std::string> open_address(BridgeHost& host, const OpenAddress& request);

}  // namespace qelvo::bridge
