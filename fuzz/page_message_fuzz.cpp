// Any text a page can post, from a local or a remote page, through the bridge
// wired as the program wires it. At most one reply per message, and every
// script the page is given is one well-formed call.
#include <cstddef>
#include <cstdint>
#include <string>

#include "bridge/app_command.h"
#include "bridge/bridge_message.h"
#include "bridge/scripts/page_scripts.h"
#include "fuzz_check.h"
#include "script_shapes.h"
#include "stand_ins.h"
#include "support/regex/regex.h"

using namespace qelvo;
using namespace qelvo::robustness;

namespace {

const SharedSettings& settings() {
  static const SharedSettings shared = *build_app_settings("https://chat.qelvo.com/");
  return shared;
}

constexpr const char* kAddresses[] = {
    "https://chat.qelvo.com/",       // the service: local
    "https://chat.qelvo.com:444/x",  // another port: remote
    "https://evil.example/",         // remote, with a domain
    "http://127.0.0.1:8080/",        // remote, without a domain
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string address = kAddresses[data[0] % 4];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  StandInProgram program(settings());
  WiredBridge bridge(program);
  bridge.pages.set_app_command_handler(bridge::handle_app_command);
  auto window = program.open("main", address);
  auto other = program.open("other", "https://chat.qelvo.com/");
  bridge.events.attach(window);
  bridge.events.attach(other);

  bridge.pages.handle_page_message(window, text);

  const auto& names = bridge::page_names();
  const auto parsed = bridge::parse_bridge_message(text);
  std::size_t replies = 0;
  std::size_t console_errors = 0;
  for (auto* target : {window.get(), other.get()}) {
    auto* page = static_cast<RecordingPage*>(target->native());
    for (const auto& script : page->take_scripts()) {
      const auto check =
          check_script(script, names.listener_registry, names.event_delivery_function);
      FUZZ_CHECK(check.shape, check.problem + "\n" + script);
      switch (check.shape->kind) {
        case ScriptKind::kReply:
          FUZZ_CHECK(target == window.get(), "reply in another window");
          FUZZ_CHECK(parsed, "reply to a message that did not parse");
          FUZZ_CHECK(check.shape->id == parsed->callback || check.shape->id == parsed->error,
                     "reply to an id the message did not name");
          ++replies;
          break;
        case ScriptKind::kConsoleError:
          FUZZ_CHECK(target == window.get(), "console error in another window");
          FUZZ_CHECK(!parsed, "console error for a message that parsed");
          ++console_errors;
          break;
        case ScriptKind::kListen:
        case ScriptKind::kUnlisten:
          FUZZ_CHECK(target == window.get(), "registry change in another window");
          FUZZ_CHECK(parsed && parsed->module, "registry change without an Event command");
          break;
        case ScriptKind::kDelivery:
          FUZZ_CHECK(parsed && parsed->module, "delivery without an Event command");
          break;
        case ScriptKind::kWindowClosed:
          break;
      }
    }
  }
  FUZZ_CHECK(replies <= 1, "more than one reply to one message");
  FUZZ_CHECK(console_errors == (parsed ? 0u : 1u), "an unparsable message gets one console error");
  if (parsed && parsed->cmd != "__initialized") {
    // Every routed message is answered: nothing here answers later.
    FUZZ_CHECK(replies == 1, "a routed message went unanswered");
  }

  // Only addresses that the pattern lets through reach the system, with a
  // program from the table.
  for (const auto& opened : program.opened()) {
    FUZZ_CHECK(address == kAddresses[0], "a remote page opened an address");
    FUZZ_CHECK(settings()->open_scope.open_pattern->search(opened.address), "pattern bypassed");
    FUZZ_CHECK(opened.address.find('\0') == std::string::npos, "NUL reached the system");
    if (opened.program) {
      FUZZ_CHECK(opened.program->find_first_of(" \t\n'\"\\;&|$`") == std::string::npos,
                 "program name with shell characters");
    }
  }
  return 0;
}
