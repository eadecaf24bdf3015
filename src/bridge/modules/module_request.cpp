/*
 * Turns a page's JSON request into one typed ModuleRequest, or into the text that explains why it
 * was turned down. The module tag picks a command decoder, the command tag picks the fields to
 * read, and commands that are known but not offered end in a refusal text instead of a request.
 * One reader is shared by all steps of a decoding and remembers faults, so a decoder may read
 * several fields and ask afterwards whether one failed. Variant tags come back as positions in the
 * name tables, which ties the order of those tables to the switches, enums and casts that use
 * them.
 */
#include "bridge/modules/module_request.h"

#include <cstdint>
#include <span>

#include "shell/errors.h"
#include "shell/label.h"
#include "support/json/document.h"
#include "support/json/reader.h"

namespace qelvo::bridge {
namespace {

using Names = std::span<const std::string_view>;

// Names in the order the unknown-variant texts list them; the page's
// developers read those lists.
constexpr std::array<std::string_view, 5> kModuleNames = {"App", "Window", "Shell", "Event",
                                                          "Notification"};
// decode_app switches on positions in this list, so a name inserted in the middle would shift the
// cases: "show" is case 3 and "hide" falls to the default.
constexpr std::array<std::string_view, 5> kAppCommands = {"getAppVersion", "getAppName",
                                                          "getShellVersion", "show", "hide"};
constexpr std::array<std::string_view, 2> kWindowCommands = {"createWebview", "manage"};
constexpr std::array<std::string_view, 4> kShellCommands = {"execute", "stdinWrite", "killChild",
                                                            "open"};
constexpr std::array<std::string_view, 3> kEventCommands = {"listen", "unlisten", "emit"};
constexpr std::array<std::string_view, 3> kNotificationCommands = {
    "notification", "requestNotificationPermission", "isNotificationPermissionGranted"};

// Must follow the order of kModuleNames and kCommandTypeNames: "Shell" is found at position 2,
// which selects both kShell and the shell command's type name.
enum ModuleIndex : std::size_t { kApp, kWindow, kShell, kEvent, kNotification };
// Must follow the order of kEventCommands, since decode_event compares the position found there
// with these values.
enum EventIndex : std::size_t { kListen, kUnlisten, kEmit };

// What each module's command object is called in type faults.
constexpr std::array<std::string_view, 5> kCommandTypeNames = {
    "internally tagged enum AppCommand", "adjacently tagged enum WindowCommand",
    "internally tagged enum ShellCommand", "internally tagged enum EventCommand",
    "internally tagged enum NotificationCommand"};

constexpr const char* kShellExecuteApi = "shell > execute or shell > sidecar";

using Decoded = Result<ModuleRequest, std::string>;

// Gives the same kNotAllowed wording that decoding_failure_answer uses for window queries the
// decoder does not know.
std::string refusal(std::string_view api) {
  return shell::ShellError{shell::ShellErrorKind::kNotAllowed, std::string(api), {}, {}}.text();
}

// The fixed text covers a decoder that gives up although the reader holds no fault, so a failure
// still has a message.
std::string fault_text(const json::Reader& reader) {
  const auto done = reader.finish();
  return done ? std::string("invalid module request") : done.error().text();
}

Decoded decode_app(json::Reader& reader, json::Record& message) {
  const auto cmd = message.required_variant("cmd", kAppCommands);
  if (!cmd) return fail(fault_text(reader));
  switch (*cmd) {
    case 0:
      return ModuleRequest(AppCommand::kGetAppVersion);
    case 1:
      return ModuleRequest(AppCommand::kGetAppName);
    case 2:
      return ModuleRequest(AppCommand::kGetShellVersion);
    case 3:
      return fail(refusal("app > show"));
    default:
      return fail(refusal("app > hide"));
  }
}

Decoded decode_window(json::Reader& reader, json::Record& message) {
  const auto cmd = message.required_variant("cmd", kWindowCommands);
  if (!cmd) return fail(fault_text(reader));
  // Refused before "data" is looked at, so a malformed createWebview message gets the refusal and
  // not a type fault.
  if (*cmd == 0) return fail(refusal("window > create"));

  json::Record data = message.required_record("data", "struct variant WindowCommand::Manage");
  ManageWindow manage;
  manage.label = data.optional<std::string>("label");
  json::Record command = data.required_record("cmd", "adjacently tagged enum WindowQuery");
  // An unknown query name fails here as an unknown variant; for the Window module,
  // decoding_failure_answer then rewrites that text into a refusal naming the API.
  const auto type = command.required_variant("type", kWindowQueryNames);
  // The reader reports whichever fault comes first in the object, so all
  // fields are read before looking.
  if (reader.failed() || !type) return fail(fault_text(reader));
  // The cast holds only while kWindowQueryNames lists the names in the order of the WindowQuery
  // enumerators.
  manage.query = static_cast<WindowQuery>(*type);
  return ModuleRequest(std::move(manage));
}

Decoded decode_shell(json::Reader& reader, json::Record& message) {
  const auto cmd = message.required_variant("cmd", kShellCommands);
  if (!cmd) return fail(fault_text(reader));
  // Position 3 is "open"; execute, stdinWrite and killChild share one refusal, whatever other
  // fields they carry.
  if (*cmd != 3) return fail(refusal(kShellExecuteApi));

  auto path = message.required<std::string>("path");
  auto with = message.optional<std::string>("with");
  if (reader.failed() || !path) return fail(fault_text(reader));
  return ModuleRequest(OpenAddress{std::move(*path), std::move(with)});
}

// The name checks are faults of their own that the reader cannot rank
// against its type faults, so the fields are read in the order the page
// wrote them and decoding stops at the first fault of either kind.
Decoded decode_event(json::Reader& reader, const json::Value& node, json::Record& message) {
  // The command is read ahead of the loop because it decides which keys count: a "handler" in an
  // emit, or a "windowLabel" in an unlisten, is skipped without a type check.
  const auto cmd = message.required_variant("cmd", kEventCommands);
  if (!cmd) return fail(fault_text(reader));

  std::optional<std::string> event;
  std::optional<std::string> label;
  std::optional<uint64_t> handler;
  std::optional<uint32_t> event_id;
  std::optional<json::Value> payload;
  for (const auto& member : node.items()) {
    const std::string& key = member.key();
    if (key == "event") {
      event = message.required<std::string>(key);
      if (event && !shell::is_valid_label(*event)) return fail(std::string(kBadEventNameText));
    } else if (key == "windowLabel" && *cmd != kUnlisten) {
      label = message.optional<std::string>(key);
      if (label && !shell::is_valid_label(*label)) return fail(std::string(kBadWindowLabelText));
    } else if (key == "handler" && *cmd == kListen) {
      handler = message.required<uint64_t>(key);
    } else if (key == "eventId" && *cmd == kUnlisten) {
      event_id = message.required<uint32_t>(key);
    } else if (key == "payload" && *cmd == kEmit) {
      payload = message.optional<json::Value>(key);
    }
    // Checked after each member so the earliest fault wins: with a mistyped "handler" written
    // before a badly named "event", the page hears about the handler.
    if (reader.failed()) return fail(fault_text(reader));
  }

  // Absent fields, in the order the commands declare them.
  if (!event) message.required<std::string>("event");
  // The results are dropped on purpose: reading an absent field leaves its fault in the reader.
  // The check that follows is what makes it valid to dereference event, handler and event_id
  // below.
  if (*cmd == kListen && !handler) message.required<uint64_t>("handler");
  if (*cmd == kUnlisten && !event_id) message.required<uint32_t>("eventId");
  if (reader.failed()) return fail(fault_text(reader));

  switch (*cmd) {
    case kListen:
      return ModuleRequest(EventCommand(ListenCommand{*event, label, *handler}));
    case kUnlisten:
      return ModuleRequest(EventCommand(UnlistenCommand{*event, *event_id}));
    default:
      return ModuleRequest(EventCommand(EmitCommand{*event, label, std::move(payload)}));
  }
}

Decoded decode_notification(json::Reader& reader, json::Record& message) {
  const auto cmd = message.required_variant("cmd", kNotificationCommands);
  if (!cmd) return fail(fault_text(reader));
  switch (*cmd) {
    case 0:
      return fail(refusal("notification > all"));
    case 1:
      return ModuleRequest(NotificationCommand::kRequestPermission);
    default:
      return ModuleRequest(NotificationCommand::kIsPermissionGranted);
  }
}

}  // namespace

Result<ModuleRequest, std::string> decode_module_request(const json::Value& payload) {
  const json::Document document = json::Document::from_value(payload);
  json::Reader reader(document);
  json::Record request = reader.record(document.root(), "adjacently tagged enum ModuleRequest");
  // The tag decides first: an unknown module is reported whatever its
  // message holds.
  const auto module = request.required_variant("module", kModuleNames);
  // Returning here keeps *module within the five entries of kCommandTypeNames, which it indexes
  // below.
  if (!module) return fail(fault_text(reader));

  const json::Value* node = request.required_member("message");
  if (node == nullptr) return fail(fault_text(reader));
  json::Record message = reader.record(*node, kCommandTypeNames[*module]);
  if (reader.failed()) return fail(fault_text(reader));

  switch (*module) {
    case kApp:
      return decode_app(reader, message);
    case kWindow:
      return decode_window(reader, message);
    case kShell:
      return decode_shell(reader, message);
    case kEvent:
      // Only the event decoder also takes the raw node, because it walks the members in their
      // written order, while the others ask the record for fields by name.
      return decode_event(reader, *node, message);
    default:
      return decode_notification(reader, message);
  }
}

}  // namespace qelvo::bridge
