// The running shell as the page bridge sees it.
#pragma once

#include "bridge/bridge_host.h"
#include "shell/shell.h"

namespace qelvo::bridge {

// Each override forwards to the shell or reads the settings, so the host keeps no window or task
// list of its own. The shell is held by plain reference and must outlive the host, while the
// settings are shared and stay alive as long as the host does.
class ShellHost : public BridgeHost {
 public:
  ShellHost(shell::Shell& shell, SharedSettings settings)
      : shell_(shell), settings_(std::move(settings)) {}

  const AppSettings& settings() const override { return *settings_; }
  std::shared_ptr<shell::Window> find_window(std::string_view label) const override {
    return shell_.find_window(label);
  }
  std::vector<std::shared_ptr<shell::Window>> windows() const override { return shell_.windows(); }
  bool on_ui_thread() const override { return shell_.on_ui_thread(); }
  // Hands the shell's yes or no back to the caller, whereas spawn gives no sign of what became of
  // its task.
  bool post_to_ui(std::function<void()> task) override { return shell_.post(std::move(task)); }
  void spawn(std::function<void()> task) override { shell_.tasks().spawn(std::move(task)); }
  Result<void, std::string> open_external(const std::string& address,
                                          const std::optional<std::string>& program) override {
    return shell_.platform().open_external(address, program);
  }

 private:
  shell::Shell& shell_;
  SharedSettings settings_;
};

}  // namespace qelvo::bridge
