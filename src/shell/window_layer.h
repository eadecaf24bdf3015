// The boundary between the platform-neutral shell and a platform backend.
//
// A backend (GTK + WebKitGTK, Win32 + WebView2) implements Platform and
// NativeWindow. It reports what happens through WindowEvents and never decides
// policy: whether a close goes ahead, what a page message means and when the
// program ends are the shell's business.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/errors.h"
#include "shell/process_recovery.h"
#include "shell/rgba_icon.h"
#include "shell/running_copy.h"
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
  // A string message that the page posted through the bridge channel. It
  // always comes from the document of the last DocumentShown: the backend
  // drops whatever a document that is no longer shown still sends.
  virtual void on_page_message(std::string text) = 0;
  // The shown document led the window, at the user's click in it, to an
  // address its web view cannot show (a mail or telephone link, another
  // program's scheme). The window stays on its document; whether the
  // system's handler gets the address is not the backend's call. What
  // anything else leads there (a popup, a frame, a page on its own) the
  // backend drops.
  virtual void on_external_navigation(std::string /*address*/) {}
  // A process of the window's web engine ended or stopped answering. The
  // answer is what the backend does about it.
  virtual Recovery on_process_ended(const ProcessEnded& /*ended*/) { return Recovery::kNone; }
  // The user pressed Reload on the page the window shows once it stops
  // trying: losses count afresh from here.
  virtual void on_user_reload() {}
};

// One monitor as the system reports it, in physical pixels.
struct MonitorInfo {
  std::optional<std::string> name;
  PhysicalSize size;
  PhysicalPosition position;  // top-left corner on the desktop
  double scale_factor = 1.0;
};

class NativeWindow {
 public:
  virtual ~NativeWindow() = default;

  // What the page may ask about its window (UI thread only), each answered
  // from the native window's state at that moment. Sizes and positions are
  // physical pixels.
  virtual double scale_factor() const = 0;
  virtual PhysicalPosition inner_position() const = 0;  // client area's top-left
  virtual PhysicalPosition outer_position() const = 0;  // frame's top-left
  virtual PhysicalSize inner_size() const = 0;          // client area
  virtual PhysicalSize outer_size() const = 0;          // with the frame
  virtual bool is_fullscreen() const = 0;
  virtual bool is_minimized() const = 0;
  virtual bool is_maximized() const = 0;
  virtual bool is_focused() const = 0;
  virtual bool is_decorated() const = 0;
  virtual bool is_resizable() const = 0;
  virtual bool is_maximizable() const = 0;
  virtual bool is_minimizable() const = 0;
  virtual bool is_closable() const = 0;
  virtual bool is_visible() const = 0;
  virtual std::string title() const = 0;
  virtual std::optional<MonitorInfo> current_monitor() const = 0;
  virtual std::optional<MonitorInfo> primary_monitor() const = 0;
  virtual std::vector<MonitorInfo> available_monitors() const = 0;
  virtual Theme theme() const = 0;

  // UI thread only. Restores the window if it is minimised, shows it and
  // raises it with the keyboard focus, as far as the desktop lets a program
  // that the user did not just click do so. `activation_token` is the
  // desktop's proof of a user's start (a startup id or activation token),
  // empty when there is none.
  virtual void bring_to_front(const std::string& activation_token) = 0;

  // UI thread only. The script's result is not used.
  virtual void evaluate_script(const std::string& script) = 0;
  // Releases the web view and destroys the native window; WindowGone follows.
  virtual void destroy() = 0;
};

// Everything a backend needs to build one window.
struct WindowSpec {
  const WindowEntry* entry = nullptr;
  url::Url address;
  std::optional<std::string> data_folder;  // UTF-8, the system's spelling
  // None: the platform's default. Outlives the window, which may read its
  // pixels for as long as it lives.
  const RgbaIcon* icon = nullptr;
  // Scripts run in every document before the page's own, in this order.
  std::vector<std::string> page_scripts;
  // The local-content scheme's pages go over "http" rather than "https".
  bool local_content_over_http = false;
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
  // system says where that is (UTF-8, in the system's spelling).
  virtual std::optional<std::string> user_data_root() const = 0;

  virtual Result<std::unique_ptr<NativeWindow>, ShellError> create_window(
      const WindowSpec& plan) = 0;

  // Looks for a copy of the program already running on the profile `key`
  // names. When one answers, it has been asked to come to the front and the
  // answer is kHandedOver. Otherwise this copy becomes the one later starts
  // find: `on_later_start` then runs on the UI thread, with the later start's
  // activation token, each time one hands over; it answers false when this
  // copy is ending and the later start must run on its own. Whatever stands
  // in the way (no session bus, a name held by something that does not
  // answer in time) leaves this copy running on its own, as if it were the
  // only one.
  enum class RunningCopy { kNoneFound, kHandedOver };
  using LaterStart = std::function<bool(const std::string& activation_token)>;
  virtual RunningCopy hand_over_to_running_copy(const RunningCopyKey& key,
                                                LaterStart on_later_start) {
    (void)key;
    (void)on_later_start;
    return RunningCopy::kNoneFound;
  }

  // Runs the event loop until quit(); returns the exit code.
  virtual int run() = 0;
  // Tells the loop to end after the current event.
  virtual void quit(int exit_code) = 0;

  virtual UiTaskQueue& ui_queue() = 0;

  // Opens an address outside the program: in the system's handler, or with
  // the named program. The address is handed over as one argument, never
  // through a shell. Blocks until the handler has been started; may be
  // called from any thread. The error is the system's own text.
  virtual Result<void, std::string> open_external(const std::string& address,
                                                  const std::optional<std::string>& program) = 0;
};

// Defined by the backend that the build selects.
std::unique_ptr<Platform> make_platform(int argc, char** argv);

}  // namespace qelvo::shell
