// The boundary between the platform-neutral shell and a platform backend.
//
// A backend (GTK + WebKitGTK, Win32 + WebView2) implements Platform and
// NativeWindow. It reports what happens through WindowEvents and never decides
// policy: whether a close goes ahead, what a page message means and when the
// program ends are the shell's business.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/errors.h"
#include "shell/rgba_icon.h"
#include "shell/window_change.h"
#include "shell/window_entry.h"
#include "support/result.h"
#include "support/threading/ui_task_queue.h"
#include "support/url/url.h"

namespace qelvo::shell {

// Reports from one native window, on the UI thread.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  virtual void on_change(const WindowChange& change) = 0;
  // A string message that the page posted through the bridge channel.
  virtual void on_page_message(std::string text) = 0;
};

class NativeWindow {
 public:
  virtual ~NativeWindow() = default;
  // UI thread only. The script's result is not used.
  virtual void evaluate_script(const std::string& script) = 0;
  // The address the web view shows now.
  virtual std::string current_url() const = 0;
  // Releases the web view and destroys the native window; WindowGone follows.
  virtual void destroy() = 0;
};

// Everything a backend needs to build one window.
struct WindowSpec {
  const WindowEntry* entry = nullptr;
  url::Url address;
  std::optional<std::filesystem::path> data_folder;
  const RgbaIcon* icon = nullptr;  // none: the platform's default
  // Scripts run in every document before the page's own, in this order.
  std::vector<std::string> page_scripts;
  WindowEvents* events = nullptr;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Makes the process DPI-aware where that means anything, and creates the
  // event loop. Must run on the process's main thread.
  virtual Result<void, std::string> create_event_loop() = 0;

  // The command line as texts; arguments that are not valid text are
  // converted lossily rather than refused.
  virtual std::vector<std::string> command_line() const = 0;

  // Points the web view runtime at a runtime shipped beside the executable
  // (`relative_path` is relative to the executable's folder).
  virtual void use_fixed_runtime(const std::string& relative_path) { (void)relative_path; }

  // The per-user folder under which the program keeps its data, if the
  // system says where that is.
  virtual std::optional<std::filesystem::path> user_data_root() const = 0;

  virtual Result<std::unique_ptr<NativeWindow>, ShellError> create_window(
      const WindowSpec& spec) = 0;

  // Runs the event loop until quit(); returns the exit code.
  virtual int run() = 0;
  // Tells the loop to end after the current event.
  virtual void quit(int exit_code) = 0;

  virtual UiTaskQueue& ui_queue() = 0;
};

// Defined by the backend that the build selects.
std::unique_ptr<Platform> make_platform(int argc, char** argv);

}  // namespace qelvo::shell
