#include "bridge/reply.h"

#include "bridge/names.h"

namespace qelvo::bridge {

namespace {

// Large objects and arrays parse faster through JSON.parse than as script
// literals.
constexpr size_t kJsonParseThreshold = 10 * 1024;
// The longest string the engines accept, less room for the call around it.
constexpr size_t kMaxJsonParseForm = 1'073'741'822;

std::string json_parse_form(const std::string& json) {
  std::string out;
  out.reserve(json.size() + json.size() / 16 + 16);
  out += "JSON.parse('";
  for (char c : json) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  out += "')";
  return out;
}

}  // namespace

std::string reply_script(uint64_t id, const json::Value& value) {
  const std::string json = json::to_string(value);
  const bool composite = !json.empty() && (json.front() == '{' || json.front() == '[');
  std::string argument;
  if (composite && json.size() > kJsonParseThreshold) argument = json_parse_form(json);
  if (argument.empty() || argument.size() >= kMaxJsonParseForm) argument = json;

  const std::string callback = "window[\"_" + std::to_string(id) + "\"]";
  std::string script;
  script.reserve(argument.size() + 320);
  script += "\n    if (";
  script += callback;
  script += ") { ";
  script += callback;
  script += "(";
  script += argument;
  script += ") } else { console.warn(\"";
  script += kShellTag;
  script += " Couldn't find callback id ";
  script += std::to_string(id);
  script += " in window. This happens when the app is reloaded while ";
  script += kNativeSideName;
  script += " is running an asynchronous operation.\") }";
  return script;
}

ReplyHandle::ReplyHandle(std::shared_ptr<shell::Window> window, uint64_t callback_id,
                         uint64_t error_id)
    : state_(std::make_shared<State>()) {
  state_->window = std::move(window);
  state_->callback_id = callback_id;
  state_->error_id = error_id;
}

void ReplyHandle::resolve(const json::Value& value) const {
  answer(state_->callback_id, value);
}

void ReplyHandle::reject(const json::Value& value) const {
  answer(state_->error_id, value);
}

void ReplyHandle::answer(uint64_t id, const json::Value& value) const {
  if (state_->used.exchange(true)) return;
  // Serialising our own values cannot fail (text is made valid on the way),
  // so there is no error path to fall back on here.
  if (state_->window) state_->window->evaluate_script(reply_script(id, value));
}

}  // namespace qelvo::bridge
