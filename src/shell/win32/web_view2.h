// The WebView2 web view that fills a Win32NativeWindow: created through the
// loader found beside the executable, driven through our own declarations
// of the runtime's interfaces (webview2_abi.h).
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "shell/page_channel.h"
#include "shell/win32/com_ptr.h"
#include "shell/win32/webview2_abi.h"
#include "shell/win32/win32_window.h"

namespace qelvo::shell::win32 {

class WebView2 final : public WebViewHost {
 public:
  // Builds the web view in `window` and opens its first page. Waits for
  // each of the runtime's completions in a nested message loop. The error is
  // the cause for WebViewFailed.
  static Result<std::unique_ptr<WebView2>, std::string> create(
      Win32NativeWindow& window, const WindowSpec& plan, FirstPage first = FirstPage::kService);
  ~WebView2() override;

  void evaluate_script(const std::string& script);
  void set_color_scheme(Theme theme);
  // Leaves whatever is shown for the service's address.
  void load_service();

  // The browser process behind this web view has ended and let go of the
  // data folder, or the runtime cannot tell us when it does (a runtime
  // without BrowserProcessExited): a new environment may be made on it.
  bool browser_gone() const { return browser_gone_ || !environment5_; }

  void on_parent_resized(RECT client) override;
  void on_parent_focused() override;
  void on_parent_moved() override;
  void on_parent_destroyed() override;

 private:
  WebView2(Win32NativeWindow& window, const WindowSpec& plan)
      : window_(window), service_url_(plan.address), service_address_(plan.address.href()) {}

  Result<void, std::string> build(const WindowSpec& plan, FirstPage first);
  Result<void, std::string> create_environment(const WindowSpec& plan);
  Result<void, std::string> create_controller();
  Result<void, std::string> apply_settings(const WindowEntry& entry);
  Result<void, std::string> add_script(const std::string& script);
  Result<void, std::string> add_handlers(const WindowSpec& plan);
  // Asks the environment to report its browser process's end; a runtime
  // that cannot is no reason to stop.
  void watch_browser_exit();
  void on_browser_exited(wv2::BrowserProcessExitKind kind);
  void on_navigation_starting(const std::string& address);
  // The program's own page for a window that has stopped trying.
  HRESULT show_stopped_page();
  HRESULT on_web_message(wv2::ICoreWebView2WebMessageReceivedEventArgs* args);
  void on_content_loading();
  // A process of the runtime failed: the window decides what follows.
  void on_process_failed(wv2::ProcessFailedKind kind);
  HRESULT on_resource_requested(wv2::ICoreWebView2WebResourceRequestedEventArgs* args);
  void release();

  Win32NativeWindow& window_;
  const url::Url service_url_;
  const std::string service_address_;
  ComPtr<wv2::ICoreWebView2Environment> environment_;
  ComPtr<wv2::ICoreWebView2Controller> controller_;
  ComPtr<wv2::ICoreWebView2> web_view_;
  ComPtr<wv2::ICoreWebView2Environment5> environment5_;
  wv2::EventToken browser_exit_token_{};
  bool browser_gone_ = false;
  // This web view's loss of its browser has been answered: on a crash the
  // runtime reports it twice (ProcessFailed and BrowserProcessExited, in no
  // fixed order), and only the first report counts.
  bool browser_lost_ = false;
  // The stopped page is shown: losses do nothing until the user leaves it
  // through its Reload.
  bool stopped_page_up_ = false;
  DocumentGate documents_;
  // Handlers may outlive us inside the runtime; they look here first.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qelvo::shell::win32
