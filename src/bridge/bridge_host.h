// What the page bridge needs from the running program. The shell provides it;
// tests provide a stand-in.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/app_settings.h"
#include "shell/window.h"
#include "support/result.h"

namespace qelvo::bridge {

class BridgeHost {
 public:
  virtual ~BridgeHost() = default;

  virtual const AppSettings& settings() const = 0;

  // Open windows; callable from any thread (a snapshot).
  virtual std::shared_ptr<shell::Window> find_window(std::string_view label) const = 0;
  virtual std::vector<std::shared_ptr<shell::Window>> windows() const = 0;

  virtual bool on_ui_thread() const = 0;
  // Runs `task` on the UI thread in posting order; false once the event
  // loop has ended.
  virtual bool post_to_ui(std::function<void()> task) = 0;
  // Runs `task` on the background pool.
  virtual void spawn(std::function<void()> task) = 0;

  // The system's handler, or the named program, opens `address`.
  virtual Result<void, std::string> open_external(const std::string& address,
                                                  const std::optional<std::string>& program) = 0;
};

}  // namespace qelvo::bridge
