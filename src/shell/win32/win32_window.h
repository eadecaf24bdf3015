// One top-level Win32 window. The web view fills its client area once it
// exists; until then the window is empty and its address is only remembered.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>

#include "shell/first_window_fit.h"
#include "shell/origin_strip.h"
#include "shell/window_layer.h"

namespace qelvo::shell::win32 {

class FileDropTarget;
class OriginStripBar;
class WebView2;

// What a new web view shows first.
enum class FirstPage {
  kService,      // the plan's address
  kStoppedPage,  // the page that says the service's page stopped working
};

// What the web view needs to hear from its parent window. Installed on the
// window as a subclass, so the window's own procedure stays unchanged.
class WebViewHost {
 public:
  virtual ~WebViewHost() = default;
  virtual void on_parent_resized(RECT client) = 0;
  virtual void on_parent_focused() = 0;  // focus and the start of a move or resize
  virtual void on_parent_moved() = 0;
  virtual void on_parent_destroyed() = 0;
};

class Win32NativeWindow : public NativeWindow {
 public:
  static Result<std::unique_ptr<NativeWindow>, ShellError> create(const WindowSpec& plan,
                                                                  UiTaskQueue& ui_queue);
  ~Win32NativeWindow() override;

  double scale_factor() const override;
  PhysicalPosition inner_position() const override;
  PhysicalPosition outer_position() const override;
  PhysicalSize inner_size() const override;
  PhysicalSize outer_size() const override;
  bool is_fullscreen() const override { return fullscreen_; }
  bool is_minimized() const override;
  bool is_maximized() const override;
  bool is_focused() const override;
  bool is_decorated() const override;
  bool is_resizable() const override;
  bool is_maximizable() const override;
  bool is_minimizable() const override;
  bool is_closable() const override;
  bool is_visible() const override;
  std::string title() const override;
  std::optional<MonitorInfo> current_monitor() const override;
  std::optional<MonitorInfo> primary_monitor() const override;
  std::vector<MonitorInfo> available_monitors() const override;
  Theme theme() const override { return theme_; }

  void bring_to_front(const std::string& activation_token) override;
  void evaluate_script(const std::string& script) override;
  void destroy() override;

  // Builds the web view that fills the window and opens the plan's address
  // (or the stopped page). The plan is kept for a web view made again.
  Result<void, ShellError> start_web_view(const WindowSpec& plan,
                                          FirstPage first = FirstPage::kService);
  // The runtime's browser process is gone, and the web view with it: a new
  // one, from the same plan, made once the old browser process has let go
  // of the data folder (or kBrowserExitWait has passed), after the current
  // message is handled.
  void restart_web_view(FirstPage first);
  // The web view's browser process has ended: a restart waiting for it goes on.
  void on_browser_gone();

  HWND handle() const { return window_; }
  // Hooks the web view to the window's size, focus, moves and end. The host
  // must outlive the hook; it is released when the window is destroyed.
  bool attach_web_view_host(WebViewHost* host);

  // From the web view, on the UI thread.
  void deliver_page_message(std::string text);
  void show_document(DocumentShown shown);
  // What the window does about a process of the web view that ended.
  Recovery process_ended(const ProcessEnded& ended);
  // The user pressed the stopped page's Reload.
  void user_reloaded();
  // The web view's own script reports the left button going down or the
  // mouse moving: undecorated windows resize from their borders with it.
  void on_mouse_report(bool left_button_down);
  // Reported after the message being handled, as every focus change is.
  void post_focus(bool focused);
  // Drops on the web view's own child windows come to us instead.
  void take_over_file_drop();
  // The strip above the web view: shown for a document that is not the
  // service's, hidden for none.
  void show_origin_strip(const std::optional<StripText>& text);
  // The part of the client area that the web view fills: all of it, less
  // the strip while it is shown.
  RECT web_view_area() const;

  // The window class every program window belongs to.
  static constexpr const wchar_t* kClassName = L"Window Class";

  // How long a restart waits for the old browser process's end. The runtime
  // reports it once every process of that browser has ended; should the
  // report never come, the new environment is tried all the same.
  static constexpr UINT kBrowserExitWait = 5000;  // ms

 private:
  Win32NativeWindow(const WindowSpec& plan, UiTaskQueue& ui_queue);

  bool create_native(const WindowSpec& plan);
  void apply_client_size();
  std::optional<FittedWindow> fit_to_work_area() const;
  void apply_placement();
  void enter_fullscreen();
  void center_in_work_area();
  void apply_size_limits(MINMAXINFO& limits) const;
  void set_icons(const RgbaIcon* icon);
  void raise(const WindowChange& change);
  LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
  void report_size_and_position();
  // Places the strip and the web view in the client area.
  void lay_out_children();
  void on_destroyed();
  void post_restart();

  static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static void CALLBACK browser_exit_overdue(HWND window, UINT, UINT_PTR, DWORD);
  static LRESULT CALLBACK web_view_hook(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                        UINT_PTR id, DWORD_PTR host);

  const WindowEntry entry_;
  WindowEvents* events_;
  UiTaskQueue& ui_queue_;
  HWND window_ = nullptr;
  HICON small_icon_ = nullptr;
  FileDropTarget* file_drop_ = nullptr;
  WebViewHost* web_view_host_ = nullptr;
  std::unique_ptr<WebView2> web_view_;
  std::unique_ptr<OriginStripBar> strip_;  // made the first time it is shown
  std::optional<WindowSpec> plan_;
  // A new web view is to be made, showing this first.
  std::optional<FirstPage> pending_restart_;
  bool restart_posted_ = false;
  Theme theme_ = Theme::kLight;
  UINT dpi_ = 96;
  bool fullscreen_ = false;
  bool fitted_ = false;  // shrunk and placed to fit the work area at start
  bool ready_ = false;   // creation has finished: changes are reported from here on
  // A close asked for while the web view is being made waits for the shell
  // to know the window: it could not act on it before.
  bool making_web_view_ = false;
  bool close_pending_ = false;
  std::optional<PhysicalSize> last_size_;
  std::optional<PhysicalPosition> last_position_;
  // Posted tasks outlive us; they check this before touching the window.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qelvo::shell::win32
