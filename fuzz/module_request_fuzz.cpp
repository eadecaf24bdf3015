// Any payload under any module name, decoded and run by the dispatcher.
// Decoding never lets a name that breaks its rule through, and every request
// gets exactly one answer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "bridge/modules/module_request.h"
#include "bridge/scripts/page_scripts.h"
#include "fuzz_check.h"
#include "script_shapes.h"
#include "shell/label.h"
#include "stand_ins.h"
#include "support/json/document.h"

using namespace qelvo;
using namespace qelvo::robustness;

namespace {

// Built on the first call and kept for the life of the process, so all inputs run under the same
// settings.
const SharedSettings& settings() {
  static const SharedSettings shared = *build_app_settings("https://chat.qelvo.com/");
  return shared;
}

// The eight entries match the % 8 that picks one, so a change in their number must change both.
// The last two try a name in the wrong case and an empty one.
constexpr const char* kModules[] = {"App",          "Window", "Shell", "Event",
                                    "Notification", "Dialog", "app",   ""};

void check_decoded(const bridge::ModuleRequest& request) {
  const auto* event = std::get_if<bridge::EventCommand>(&request);
  if (!event) return;
  std::visit(
      [](const auto& command) {
        FUZZ_CHECK(shell::is_valid_label(command.event), "event name breaks the rule");
        // Event commands without a window_label member skip this branch at compile time. Where the
        // member exists it may still be empty, and only a label that is present has to obey the
        // rule.
        if constexpr (requires { command.window_label; }) {
          if (command.window_label) {
            FUZZ_CHECK(shell::is_valid_label(*command.window_label), "label breaks the rule");
          }
        }
      },
      *event);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte picks the module and the rest is the JSON text: a first byte of 10 gives 10 % 8
  // = 2, "Shell".
  if (size == 0) return 0;
  const std::string module = kModules[data[0] % 8];
  auto document =
      json::Document::read(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  if (document.syntax_error()) return 0;
  json::Value message = std::move(document).release();

  json::Value payload = json::Value::object();
  payload["message"] = std::move(message);
  // The decoder wants the module name inside the payload, while the dispatcher takes it as an
  // argument. The copy is made here because payload itself is moved away in the dispatch.
  json::Value decodable = payload;
  decodable["module"] = module;
  if (auto decoded = bridge::decode_module_request(decodable)) {
    check_decoded(*decoded);
  } else {
    // A refusal is a fine outcome, and the same payload is still dispatched below, where it must
    // be answered too.
    FUZZ_CHECK(!decoded.error().empty(), "empty decoding failure");
  }

  // Built anew for each input, so listeners left by one cannot affect the next. The bridge refers
  // to the program and is therefore declared after it, to be destroyed first.
  StandInProgram program(settings());
  WiredBridge bridge(program);
  auto window = program.open("main", "https://chat.qelvo.com/");
  bridge.events.attach(window);
  bridge.modules.dispatch_module_request(module, std::move(payload), window,
                                         bridge::ReplyHandle(window, 7, 8));

  const auto& names = bridge::page_names();
  std::size_t replies = 0;
  for (const auto& script : static_cast<RecordingPage*>(window->native())->take_scripts()) {
    const auto check = check_script(script, names.listener_registry, names.event_delivery_function);
    FUZZ_CHECK(check.shape, check.problem + "\n" + script);
    if (check.shape->kind == ScriptKind::kReply) {
      ++replies;
      // Id 8 is the error side of the reply handle made above. Parsing runs with exceptions off,
      // so malformed text gives a value that is not a string and fails the check instead of
      // throwing.
      if (check.shape->id == 8) {
        // Errors reach the page as one non-empty text.
        const auto text = json::Value::parse(check.shape->value, nullptr, false);
        FUZZ_CHECK(text.is_string() && !text.get<std::string>().empty(), "error is not a text");
      }
    }
  }
  // Scripts are collected right after the dispatch returns, so an answer that came later would
  // count as none. Listen or delivery scripts may accompany the reply without being counted.
  FUZZ_CHECK(replies == 1, "a module request needs exactly one answer");
  return 0;
}
