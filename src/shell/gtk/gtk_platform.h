// The Linux backend: GTK 3 windows with WebKitGTK web views.
#pragma once

#include <string>
#include <vector>

#include "shell/gtk/running_copy_bus.h"
#include "shell/window_layer.h"

namespace qelvo::shell::gtk {

class GtkPlatform : public Platform {
 public:
  GtkPlatform(int argc, char** argv);

  Result<void, std::string> create_event_loop() override;
  std::vector<std::string> command_line() const override { return arguments_; }
  std::optional<std::string> user_data_root() const override;
  Result<std::unique_ptr<NativeWindow>, ShellError> create_window(const WindowSpec& plan) override;
  RunningCopy hand_over_to_running_copy(const RunningCopyKey& key,
                                        LaterStart on_later_start) override;
  int run() override;
  void quit(int exit_code) override;
  UiTaskQueue& ui_queue() override { return ui_queue_; }
  Result<void, std::string> open_external(const std::string& address,
                                          const std::optional<std::string>& program) override;

 private:
  std::vector<std::string> arguments_;
  UiTaskQueue ui_queue_;
  // Proves that a bridge message comes from a top frame's window.ipc; made
  // once per process and never shown to any page's other scripts.
  const std::string ipc_secret_;
  // Taken before GTK starts, which removes them from the environment.
  const StartTokens start_tokens_;
  RunningCopyBus running_copy_;
  int exit_code_ = 0;
  bool quitting_ = false;
};

}  // namespace qelvo::shell::gtk
