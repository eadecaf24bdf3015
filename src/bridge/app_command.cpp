#include "bridge/app_command.h"

#include "bridge/names.h"
#include "support/json/reader.h"

namespace qelvo::bridge {

namespace {

shell::ShellError bad_name_argument(std::string cause) {
  return shell::ShellError{shell::ShellErrorKind::kBadArguments, std::move(cause), "name", "greet"};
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
  // Read as a value of its own, so the texts describe it the way a typed
  // reader over values does ("unit value" for null).
  const json::Document document = json::Document::from_value(*member);
  json::Reader reader(document);
  const auto name = reader.read<std::string>(document.root());
  if (auto done = reader.finish(); !done) {
    // The reader wants "a string"; the command takes its argument borrowed.
    std::string cause = done.error().text();
    const std::string wanted = "expected a string";
    if (const auto at = cause.rfind(wanted); at != std::string::npos) {
      cause.replace(at, wanted.size(), "expected a borrowed string");
    }
    reply.reject(bad_name_argument(std::move(cause)));
    return;
  }
  reply.resolve(
      json::Value("Hello, " + *name + "! You've been greeted from " + kLanguageName + "!"));
}

}  // namespace qelvo::bridge
