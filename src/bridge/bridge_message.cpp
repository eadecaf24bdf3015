/*
 * Turns the text a page posted into a BridgeMessage, and turns a failed read into the error the
 * shell reports.
 */
#include "bridge/bridge_message.h"

#include "bridge/names.h"
#include "support/json/reader.h"

namespace qelvo::bridge {

Result<BridgeMessage, json::Error> parse_bridge_message(std::string_view text) {
  const json::Document document = json::Document::read(text);
  json::Reader reader(document);
  json::Record record = reader.record(document.root(), "struct BridgeMessage");
  auto cmd = record.required<std::string>("cmd");
  auto module = record.optional<std::string>(kModuleField);
  auto callback = record.required<uint64_t>("callback");
  auto error = record.required<uint64_t>("error");
  json::Value payload = record.rest();
  // Failures surface here, so the dereferences below must stay after this check.
  if (auto done = reader.finish(); !done) return fail(done.error());

  BridgeMessage message;
  message.cmd = std::move(*cmd);
  message.module = std::move(module);
  message.callback = *callback;
  message.error = *error;
  message.payload = payload.is_object() ? std::move(payload) : json::Value::object();
  return message;
}

shell::ShellError shell_error_from(const json::Error& error) {
  const std::string text = error.text();
  // The kind is chosen by searching the rendered text, so rewording that phrase in the reader
  // would turn unknown names into plain JSON errors.
  const bool unknown = text.find("unknown variant") != std::string::npos;
  return shell::ShellError{
      unknown ? shell::ShellErrorKind::kUnknownService : shell::ShellErrorKind::kJsonError,
      text,
      {},
      {}};
}

}  // namespace qelvo::bridge
