// A wired bridge over stand-in windows, and a reader for what each page was
// given: every script must have one of the known shapes.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bridge/app_command.h"
#include "bridge/names.h"
#include "bridge/scripts/page_scripts.h"
#include "script_shapes.h"
#include "stand_ins.h"

namespace qelvo::robustness {

// A request to a built-in module, as the page's invoke function frames it.
inline std::string module_message(const std::string& module, const std::string& message) {
  return R"({"cmd":"qelvo",")" + std::string(bridge::kModuleField) + R"(":")" + module +
         R"(","message":)" + message + R"(,"callback":1,"error":2})";
}

inline constexpr const char* kServiceUrl = "https://chat.qelvo.com/";

inline SharedSettings shared_settings() {
  static const SharedSettings settings = *build_app_settings(kServiceUrl);
  return settings;
}

class BridgeRig : public ::testing::Test {
 protected:
  BridgeRig() {
    bridge.pages.set_app_command_handler(bridge::handle_app_command);
    main_window = open("main", kServiceUrl);
    other_window = open("other", kServiceUrl);
  }

  // Tasks still running use the bridge, which goes before the program that
  // owns their threads: they end first.
  ~BridgeRig() override { program.join_tasks(); }

  std::shared_ptr<shell::Window> open(const std::string& label, const std::string& url) {
    auto window = program.open(label, url);
    bridge.events.attach(window);
    return window;
  }

  static RecordingPage& page(const std::shared_ptr<shell::Window>& window) {
    return *static_cast<RecordingPage*>(window->native());
  }

  // The shapes of the scripts `window` was given since the last call; fails
  // the test on any script of no known shape.
  static std::vector<ScriptShape> shapes(const std::shared_ptr<shell::Window>& window) {
    std::vector<ScriptShape> out;
    const auto& names = bridge::page_names();
    for (const auto& script : page(window).take_scripts()) {
      auto check = check_script(script, names.listener_registry, names.event_delivery_function);
      if (!check.shape) {
        ADD_FAILURE() << check.problem << " in:\n" << script.substr(0, 400);
        continue;
      }
      out.push_back(std::move(*check.shape));
    }
    return out;
  }

  StandInProgram program{shared_settings()};
  WiredBridge bridge{program};
  std::shared_ptr<shell::Window> main_window;
  std::shared_ptr<shell::Window> other_window;
};

}  // namespace qelvo::robustness
