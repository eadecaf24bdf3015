// Window "manage": the read-only queries, asked of the window layer on the UI
// thread, and the refusals of everything else a page may ask of a window.
#pragma once

#include <memory>
#include <string_view>

#include "bridge/bridge_host.h"
#include "bridge/modules/module_request.h"
#include "shell/errors.h"
#include "shell/window.h"
#include "shell/window_layer.h"
#include "support/json/json.h"
#include "support/result.h"

namespace qelvo::bridge {

// The answer to `query` about `window`, written as the page receives it.
// UI thread only.
json::Value query_value(const shell::NativeWindow& window, WindowQuery query);

// Asks `window` on the UI thread and waits for the answer: kPostFailed when
// the question cannot be posted, kNoAnswer when the UI thread drops it (the
// window has gone, or the loop ended with the question still queued).
// Called on the UI thread itself it answers at once.
Result<json::Value, shell::WindowError> ask_window(BridgeHost& host,
                                                   const std::shared_ptr<shell::Window>& window,
                                                   WindowQuery query);

// The API name a refusal gives for the window command `name` (a "type" of
// "manage", or the Window module's own "cmd").
std::string_view window_api_name(std::string_view name);

}  // namespace qelvo::bridge
