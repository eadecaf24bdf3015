// What every script the bridge hands to a page must look like, checked from
// the outside: the exact text around each inserted value, and each value
// either valid JSON (or the JSON.parse form of valid JSON) or a name that
// cannot leave its quotes. A script that fails here could run something the
// page never asked for, or call more than one callback.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qelvo::robustness {

enum class ScriptKind { kConsoleError, kReply, kListen, kUnlisten, kDelivery, kWindowClosed };

struct ScriptShape {
  ScriptKind kind = ScriptKind::kConsoleError;
  std::uint64_t id = 0;  // replies: the callback id
  std::string value;     // console errors and replies: the argument as plain JSON
  std::string event;     // listen, unlisten: the name as inserted; delivery: JSON string
  std::string label;     // listen: the target label (empty for null); delivery: JSON string
};

// The shape of `script`, or why it has none. `registry` and `delivery` are
// the page names the event scripts use.
struct ShapeCheck {
  std::optional<ScriptShape> shape;
  std::string problem;
};

ShapeCheck check_script(std::string_view script, std::string_view registry,
                        std::string_view delivery);

// Whether `text` is exactly one well-formed JSON value.
bool is_json(std::string_view text);

// Whether `name` can sit between single quotes in a script without ending
// them or the line: no quote, backslash or line terminator.
bool stays_quoted(std::string_view name);

}  // namespace qelvo::robustness
