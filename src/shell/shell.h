// The running program: the shell's settings, the platform backend, the window
// table and the start-up sequence.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/file_scope.h"
#include "shell/shell_settings.h"
#include "shell/window.h"
#include "shell/window_layer.h"
#include "support/threading/task_pool.h"

namespace qelvo::shell {

class Shell;

// The parts of the shell that the entry point may replace before it runs.
struct ShellBuilder {
  // Runs once every window exists, before the event loop.
  std::function<Result<void, std::string>()> setup = [] { return Result<void, std::string>(); };
  // Receives every page message; the page bridge installs itself here.
  std::function<void(Shell&, Window&, std::string text)> on_page_message = [](Shell&, Window&,
                                                                              std::string) {};
  // Receives every address a window's page led it to that its web view
  // cannot show; the page bridge decides whether the system opens it.
  std::function<void(Shell&, Window&, std::string address)> on_external_navigation =
      [](Shell&, Window&, std::string) {};
  // Runs once a window is in the window table (page events attach here).
  std::function<void(Shell&, Window&)> on_window_created = [](Shell&, Window&) {};
  // Scripts every document receives before its own.
  std::function<std::vector<std::string>(Shell&, const Window&,
                                         const std::vector<std::string>& labels)>
      page_scripts = [](Shell&, const Window&, const std::vector<std::string>&) {
        return std::vector<std::string>{};
      };

  static ShellBuilder with_defaults() { return {}; }
};

class Shell : public WindowOwner {
 public:
  Shell(ShellBuilder builder, ShellSettings settings, std::unique_ptr<Platform> platform);
  ~Shell();

  enum class Started { kRunning, kHandedOver };
  // Start-up: every step up to the event loop. An error stops the rest;
  // handing over to a copy already running on the profile stops it too.
  Result<Started, std::string> start();
  // Runs the event loop; returns its exit code.
  int run_event_loop();

  const ShellSettings& settings() const { return settings_; }
  const std::vector<std::string>& arguments() const { return arguments_; }
  FileScope& file_scope() override { return *file_scope_; }
  TaskPool& tasks() { return *tasks_; }

  // From any thread: the window table is read under its lock.
  std::shared_ptr<Window> find_window(std::string_view label) const;
  std::vector<std::shared_ptr<Window>> windows() const;
  Platform& platform() { return *platform_; }

  bool on_ui_thread() const override { return std::this_thread::get_id() == ui_thread_; }
  // False when the event loop has ended and nothing will run the task.
  bool post(std::function<void()> task) override {
    return platform_->ui_queue().post(std::move(task));
  }

 private:
  Result<void, ShellError> create_window(const WindowEntry& entry,
                                         const std::vector<std::string>& labels);
  bool bring_to_front(const std::string& activation_token);
  void window_gone(Window& window) override;
  void page_message(Window& window, std::string text) override;
  void external_navigation(Window& window, std::string address) override;

  ShellBuilder builder_;
  const ShellSettings settings_;
  std::unique_ptr<Platform> platform_;
  std::thread::id ui_thread_ = std::this_thread::get_id();
  std::vector<std::string> arguments_;
  std::unique_ptr<FileScope> file_scope_;
  std::unique_ptr<TaskPool> tasks_;
  // Changed only on the UI thread; read from any thread under the lock.
  mutable std::mutex windows_mutex_;
  std::vector<std::shared_ptr<Window>> windows_;
  bool ending_ = false;  // the last window has gone
};

// The entry point's call: start, run, and exit the process with the loop's
// code. Returns only when start-up fails, with the error's description.
std::string run(ShellBuilder builder, ShellSettings settings, std::unique_ptr<Platform> platform);

}  // namespace qelvo::shell
