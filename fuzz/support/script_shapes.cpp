/*
 * Decides whether a script matches one of five fixed texts and pulls out the values inserted into
 * it. The entry function picks a matcher by the script's first characters; that matcher walks a
 * cursor from the start, demanding each fixed stretch exactly. Where a value recurs, the expected
 * text is rebuilt from its first reading. The first mismatch ends the check with an empty shape
 * and a short problem text.
 */
#include "script_shapes.h"

#include <charconv>

#include "bridge/names.h"
#include "shell/label.h"
#include "support/json/document.h"

namespace qelvo::robustness {
namespace {

// Reads the text between `at` and the next `literal`, moving past both.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  // Advances only on an exact match, so listen() can test for null and then try a quote at the
  // same position.
  bool literal(std::string_view expected) {
    if (text_.substr(at_, expected.size()) != expected) return false;
    at_ += expected.size();
    return true;
  }
  // Everything up to the first `terminator`.
  std::optional<std::string_view> until(std::string_view terminator) {
    const auto end = text_.find(terminator, at_);
    if (end == std::string_view::npos) return std::nullopt;
    const auto piece = text_.substr(at_, end - at_);
    // The cursor stops in front of the terminator, not after it, so the caller's next literal()
    // has to begin with that text.
    at_ = end;
    return piece;
  }
  // Everything up to the last `terminator`, which must end the text.
  std::optional<std::string_view> until_final(std::string_view terminator) {
    // Without the size test a terminator overlapping text already consumed would pass, and the
    // length computed below would wrap around.
    if (text_.size() < at_ + terminator.size() || !text_.ends_with(terminator)) return std::nullopt;
    const auto piece = text_.substr(at_, text_.size() - terminator.size() - at_);
    at_ = text_.size() - terminator.size();
    return piece;
  }
  std::optional<std::uint64_t> decimal() {
    std::uint64_t value = 0;
    const char* first = text_.data() + at_;
    const char* last = text_.data() + text_.size();
    // Only one spelling of a number passes: 0 and 70 are accepted, 07 is not. Callers rebuild text
    // with std::to_string, which must give back the digits just read.
    if (first == last || *first < '0' || *first > '9') return std::nullopt;
    if (*first == '0' && last - first > 1 && first[1] >= '0' && first[1] <= '9')
      return std::nullopt;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc()) return std::nullopt;
    at_ += static_cast<std::size_t>(end - first);
    return value;
  }
  // One JSON string literal.
  std::optional<std::string_view> json_string() {
    if (at_ >= text_.size() || text_[at_] != '"') return std::nullopt;
    // Steps over a backslash together with the character after it, so an escaped quote does not
    // end the string. For the four characters "a\" the index goes 1, 2, 4, and the string counts
    // as unterminated.
    std::size_t end = at_ + 1;
    while (end < text_.size() && text_[end] != '"') end += text_[end] == '\\' ? 2 : 1;
    if (end >= text_.size()) return std::nullopt;
    const auto piece = text_.substr(at_, end + 1 - at_);
    if (!is_json(piece)) return std::nullopt;
    at_ = end + 1;
    return piece;
  }
  bool done() const { return at_ == text_.size(); }

 private:
  std::string_view text_;
  // Stays at or below text_.size(), which substr() needs in order not to throw. Each reader
  // changes it only on success.
  std::size_t at_ = 0;
};

ShapeCheck bad(std::string problem) {
  return {std::nullopt, std::move(problem)};
}

// A name inserted unescaped into a script: it must obey the label rule,
// which in turn must keep it inside its quotes.
bool good_name(std::string_view name) {
  return shell::is_valid_label(name) && stays_quoted(name);
}

// The argument of a reply: JSON text, or JSON.parse('...') of JSON text.
std::optional<std::string> reply_argument(std::string_view argument) {
  constexpr std::string_view kOpen = "JSON.parse('";
  constexpr std::string_view kClose = "')";
  // The size condition keeps the two markers from sharing a quote: JSON.parse(') has 13
  // characters, starts with the first and ends with the second, yet both need 14. Without it the
  // length below would wrap around.
  if (argument.starts_with(kOpen) && argument.ends_with(kClose) &&
      argument.size() >= kOpen.size() + kClose.size()) {
    const auto quoted =
        argument.substr(kOpen.size(), argument.size() - kOpen.size() - kClose.size());
    // Undoes the quoting to get the text JSON.parse would receive: {"a":"it\'s"} becomes
    // {"a":"it's"}, and it is this result that has to be valid JSON.
    std::string text;
    text.reserve(quoted.size());
    for (std::size_t i = 0; i < quoted.size(); ++i) {
      const char c = quoted[i];
      if (c == '\'' || c == '\n' || c == '\r') return std::nullopt;  // would end the literal
      if (c == '\\') {
        if (++i == quoted.size()) return std::nullopt;
        // Only quotes and backslashes are escaped; anything else would turn
        // into a different character than JSON.parse is meant to see.
        if (quoted[i] != '\'' && quoted[i] != '\\') return std::nullopt;
      }
      text += quoted[i];
    }
    // The JSON.parse form is accepted for objects and arrays only; a number or string wrapped this
    // way fails even though it is valid JSON.
    if (!is_json(text) || (text.front() != '{' && text.front() != '[')) return std::nullopt;
    return text;
  }
  if (!is_json(argument)) return std::nullopt;
  return std::string(argument);
}

ShapeCheck reply(std::string_view script) {
  Cursor cursor(script);
  if (!cursor.literal("\n    if (window[\"_")) return bad("reply: opening");
  const auto id = cursor.decimal();
  if (!id) return bad("reply: id");
  // The call must name the callback that the test named: after window["_5"], a call to
  // window["_6"] fails.
  const std::string callback = "window[\"_" + std::to_string(*id) + "\"]";
  if (!cursor.literal("\"]) { " + callback + "(")) return bad("reply: call");
  const std::string warning = std::string(") } else { console.warn(\"") + bridge::kShellTag +
                              " Couldn't find callback id " + std::to_string(*id) +
                              " in window. This happens when the app is reloaded while " +
                              bridge::kNativeSideName +
                              " is running an asynchronous operation.\") }";
  // Searched from the end because the argument may itself contain the warning's text inside a JSON
  // string. It also proves that nothing follows the warning, so no done() check is needed.
  const auto argument = cursor.until_final(warning);
  if (!argument) return bad("reply: warning");
  auto value = reply_argument(*argument);
  if (!value) return bad("reply: argument is not JSON");
  return {ScriptShape{ScriptKind::kReply, *id, std::move(*value), {}, {}}, {}};
}

ShapeCheck listen(std::string_view script, std::string_view registry) {
  const std::string reg(registry);
  Cursor cursor(script);
  if (!cursor.literal("\n    (function () {\n      if (window['" + reg +
                      "'] === void 0) {\n        Object.defineProperty(window, '" + reg +
                      "', { value: Object.create(null) });\n      }\n      if (window['" + reg +
                      "']['")) {
    return bad("listen: opening");
  }
  // A valid name has no quote, so the first match is where it ends; anything longer is left over
  // and fails the next literal().
  const auto event = cursor.until("'] === void 0)");
  if (!event || !good_name(*event)) return bad("listen: event name");
  const std::string name = "'" + std::string(*event) + "'";
  if (!cursor.literal("'] === void 0) {\n        Object.defineProperty(window['" + reg + "'], " +
                      name + ", { value: [] });\n      }\n      const eventListeners = window['" +
                      reg + "'][" + name + "]\n      const listener = {\n        id: ")) {
    return bad("listen: registry");
  }
  const auto id = cursor.decimal();
  if (!id || *id > UINT32_MAX) return bad("listen: listener id");
  if (!cursor.literal(",\n        windowLabel: ")) return bad("listen: label");
  std::string label;
  // An unquoted null means no target and leaves the label empty; a quoted 'null' is read as a
  // label instead.
  if (!cursor.literal("null")) {
    if (!cursor.literal("'")) return bad("listen: label quote");
    const auto quoted = cursor.until("',\n        handler: ");
    if (!quoted || !good_name(*quoted)) return bad("listen: label");
    label = *quoted;
    // Cannot fail: until() stopped at text that begins with this quote.
    cursor.literal("'");
  }
  if (!cursor.literal(",\n        handler: window['_")) return bad("listen: handler");
  if (!cursor.decimal()) return bad("listen: handler id");
  if (!cursor.literal("']\n      };\n      eventListeners.push(listener);\n    })()\n  ") ||
      !cursor.done()) {
    return bad("listen: closing");
  }
  return {ScriptShape{ScriptKind::kListen, *id, {}, std::string(*event), label}, {}};
}

ShapeCheck unlisten(std::string_view script, std::string_view registry) {
  const std::string reg(registry);
  Cursor cursor(script);
  if (!cursor.literal("\n      (function () {\n        const listeners = (window['" + reg +
                      "'] || {})['")) {
    return bad("unlisten: opening");
  }
  const auto event = cursor.until("']\n");
  if (!event || !good_name(*event)) return bad("unlisten: event name");
  const std::string e(*event);
  if (!cursor.literal("']\n        if (listeners) {\n          const index = window['" + reg +
                      "']['" + e + "'].findIndex(e => e.id === ")) {
    return bad("unlisten: lookup");
  }
  const auto id = cursor.decimal();
  if (!id || *id > UINT32_MAX) return bad("unlisten: listener id");
  if (!cursor.literal(")\n          if (index > -1) {\n            window['" + reg + "']['" + e +
                      "'].splice(index, 1)\n          }\n        }\n      })()\n    ") ||
      !cursor.done()) {
    return bad("unlisten: closing");
  }
  return {ScriptShape{ScriptKind::kUnlisten, *id, {}, e, {}}, {}};
}

ShapeCheck delivery(std::string_view script, std::string_view function) {
  Cursor cursor(script);
  if (!cursor.literal("(function () { const fn = window['" + std::string(function) +
                      "']; fn && fn({event: ")) {
    return bad("delivery: opening");
  }
  // Event and label are JSON literals here, not bare names, so good_name() does not apply and both
  // are kept with their double quotes.
  const auto event = cursor.json_string();
  if (!event) return bad("delivery: event");
  if (!cursor.literal(", windowLabel: ")) return bad("delivery: label");
  const auto label = cursor.json_string();
  if (!label) return bad("delivery: label");
  if (!cursor.literal(", payload: ")) return bad("delivery: payload");
  // Payload strings may contain the closing text, so the last occurrence counts; is_json() then
  // rejects anything more than one value.
  const auto payload = cursor.until_final("}) })()");
  if (!payload || !is_json(*payload)) return bad("delivery: payload is not JSON");
  return {ScriptShape{ScriptKind::kDelivery, 0, std::string(*payload), std::string(*event),
                      std::string(*label)},
          {}};
}

}  // namespace

bool is_json(std::string_view text) {
  return !json::Document::read(text).syntax_error().has_value();
}

bool stays_quoted(std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '\'' || c == '\\' || c == '\n' || c == '\r' || c == '\0') return false;
    // U+2028 and U+2029 end a line in older engines.
    if (name.substr(i, 3) == "\xE2\x80\xA8" || name.substr(i, 3) == "\xE2\x80\xA9") return false;
  }
  return true;
}

ShapeCheck check_script(std::string_view script, std::string_view registry,
                        std::string_view delivery_function) {
  constexpr std::string_view kConsoleError = "console.error(";
  if (script.starts_with(kConsoleError)) {
    Cursor cursor(script);
    cursor.literal(kConsoleError);
    const auto text = cursor.json_string();
    if (!text || !cursor.literal(")") || !cursor.done()) return bad("console.error: argument");
    return {ScriptShape{ScriptKind::kConsoleError, 0, std::string(*text), {}, {}}, {}};
  }
  // These prefixes only choose a matcher, which checks again from the first character. Indentation
  // tells listen (four spaces) from unlisten (six).
  if (script.starts_with("\n    if (")) return reply(script);
  if (script.starts_with("\n    (function () {")) return listen(script, registry);
  if (script.starts_with("\n      (function () {")) return unlisten(script, registry);
  if (script.starts_with("(function () { const fn")) return delivery(script, delivery_function);
  return bad("unknown script");
}

}  // namespace qelvo::robustness
