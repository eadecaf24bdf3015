// Built-in module requests as the page sends them, decoded.
//
// Decoding is where the allowlist bites: a command this build leaves out is
// still recognised by name, and refused there with the text naming the API
// one would have to allow, before its arguments are looked at. A window
// command that is not one of the read-only queries is not a name the decoder
// knows at all; the dispatcher maps the resulting unknown-variant text to
// its refusal.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "bridge/events/event_command.h"
#include "support/json/json.h"
#include "support/result.h"

namespace qelvo::bridge {

// The version of our own window-shell layer, which pages may ask for.
inline constexpr const char* kShellVersion = "1.0.0";

enum class AppCommand { kGetAppVersion, kGetAppName, kGetShellVersion };

enum class NotificationCommand { kRequestPermission, kIsPermissionGranted };

// The read-only window queries, in the order of kWindowQueryNames.
enum class WindowQuery {
  kScaleFactor,
  kInnerPosition,
  kOuterPosition,
  kInnerSize,
  kOuterSize,
  kIsFullscreen,
  kIsMinimized,
  kIsMaximized,
  kIsFocused,
  kIsDecorated,
  kIsResizable,
  kIsMaximizable,
  kIsMinimizable,
  kIsClosable,
  kIsVisible,
  kTitle,
  kCurrentMonitor,
  kPrimaryMonitor,
  kAvailableMonitors,
  kTheme,
};

inline constexpr std::array<std::string_view, 20> kWindowQueryNames = {
    "scaleFactor",  "innerPosition",  "outerPosition",  "innerSize",         "outerSize",
    "isFullscreen", "isMinimized",    "isMaximized",    "isFocused",         "isDecorated",
    "isResizable",  "isMaximizable",  "isMinimizable",  "isClosable",        "isVisible",
    "title",        "currentMonitor", "primaryMonitor", "availableMonitors", "theme",
};

// Window "manage": a query about the window labelled `label`, or about the
// calling window when there is no label.
struct ManageWindow {
  std::optional<std::string> label;
  WindowQuery query = WindowQuery::kScaleFactor;
};

// Shell "open".
struct OpenAddress {
  std::string path;
  std::optional<std::string> with;  // as the page sent it
};

using ModuleRequest =
    std::variant<AppCommand, ManageWindow, OpenAddress, EventCommand, NotificationCommand>;

// The texts the Event commands' name checks fail with.
inline constexpr const char* kBadEventNameText =
    "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";
inline constexpr const char* kBadWindowLabelText =
    "Window label must include only alphanumeric characters, `-`, `/`, `:` and `_`.";

// Decodes {"module": ..., "message": ...}. The error is the text the page
// would get if nothing else were made of it: the JSON reader's description,
// a refusal, or a name-rule text.
Result<ModuleRequest, std::string> decode_module_request(const json::Value& payload);

}  // namespace qelvo::bridge
