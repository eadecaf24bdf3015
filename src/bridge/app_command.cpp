#include "bridge/app_command.h"

#include "bridge/names.h"
#include "support/json/reader.h"

namespace qelvo::bridge {

namespace {

shell::ShellError bad_name_argument(std::string cause) {
  return shell::ShellError{shell::ShellErrorKind::kBadArguments, std::move(cause), "name", "greet"};
}

// Why `value`, which is not a string, cannot be the name. Read as a value of
// its own, so the texts describe it the way a typed reader over values does
// ("unit value" for null).
std::string wrong_type_cause(const json::Value& value) {
  const json::Document document = json::Document::from_value(value);
  json::Reader reader(document);
  (void)reader.read<std::string>(document.root());
  auto done = reader.finish();
  if (done) return {};
  // The reader wants "a string"; the command takes its argument borrowed.
  std::string cause = done.error().text();
  const std::string wanted = "expected a string";
  if (const auto at = cause.rfind(wanted); at != std::string::npos) {
    cause.replace(at, wanted.size(), "expected a borrowed string");
  }
  return cause;
}

}  // namespace

void handle_app_command(const std::string& cmd, const json::Value& payload,
                        const std::shared_ptr<shell::Window>&, const ReplyHandle& reply) {
  if (cmd != "greet") {
    reply.reject(json::Value("command " + cmd + " not found"));
    return;
  }
  const auto member = payload.find("name");
  if (member == payload.end()) {
    reply.reject(bad_name_argument("command greet missing required key name"));
    return;
  }
  if (!member->is_string()) {
    reply.reject(bad_name_argument(wrong_type_cause(*member)));
    return;
  }
  reply.resolve(json::Value("Hello, " + member->get_ref<const std::string&>() +
                            "! You've been greeted from " + kLanguageName + "!"));
}

}  // namespace qelvo::bridge
