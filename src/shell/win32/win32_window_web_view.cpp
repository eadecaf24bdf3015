// The window as the web view's host: it makes the web view, and makes it
// again after the runtime's end; it passes on its size, focus and moves
// through a subclass hook; and it carries what the web view reports to the
// shell.
#include "shell/win32/win32_window.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "shell/pixels.h"
#include "shell/win32/dpi.h"
#include "shell/win32/file_drop.h"
#include "shell/win32/origin_strip_bar.h"
#include "shell/win32/web_view2.h"

namespace qelvo::shell::win32 {

namespace {

constexpr UINT_PTR kWebViewHookId = 1;
constexpr UINT_PTR kBrowserExitTimer = 1;

}  // namespace

void Win32NativeWindow::evaluate_script(const std::string& script) {
  // Nothing runs scripts until the web view exists.
  if (web_view_) web_view_->evaluate_script(script);
}

Result<void, ShellError> Win32NativeWindow::start_web_view(const WindowSpec& plan,
                                                           FirstPage first) {
  plan_ = plan;
  making_web_view_ = true;
  auto created = WebView2::create(*this, plan, first);
  making_web_view_ = false;
  // Asked again from the loop, once the shell has the window.
  if (close_pending_ && window_) PostMessageW(window_, WM_CLOSE, 0, 0);
  close_pending_ = false;
  if (!created) {
    return fail(ShellError::from(WindowError{WindowErrorKind::kWebViewFailed, created.error()}));
  }
  web_view_ = std::move(created).value();
  return {};
}

void Win32NativeWindow::restart_web_view(FirstPage first) {
  // The runtime may report its end more than once before we get to it: one
  // new web view, showing what was asked for last.
  const bool due = pending_restart_.has_value();
  pending_restart_ = first;
  if (due) return;
  // A new environment on the same data folder while the old browser process
  // still holds it can fail (ERROR_INVALID_STATE); the old environment stays
  // alive, with the old web view, until its browser has ended.
  if (web_view_ && !web_view_->browser_gone() && window_ &&
      SetTimer(window_, kBrowserExitTimer, kBrowserExitWait, browser_exit_overdue)) {
    return;
  }
  post_restart();
}

void Win32NativeWindow::on_browser_gone() {
  if (pending_restart_) post_restart();
}

void CALLBACK Win32NativeWindow::browser_exit_overdue(HWND window, UINT, UINT_PTR, DWORD) {
  auto* self = reinterpret_cast<Win32NativeWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self) self->on_browser_gone();
}

void Win32NativeWindow::post_restart() {
  if (window_) KillTimer(window_, kBrowserExitTimer);
  if (restart_posted_) return;
  restart_posted_ = true;
  // Not inside the runtime's own report: the old web view is released
  // first, and the new one waits for the runtime in a nested loop.
  ui_queue_.post([this, alive = alive_] {
    if (!*alive) return;
    restart_posted_ = false;
    const auto page = std::exchange(pending_restart_, std::nullopt);
    // A web view being made already is the new one.
    if (!page || !window_ || !plan_ || making_web_view_) return;
    if (web_view_host_) RemoveWindowSubclass(window_, web_view_hook, kWebViewHookId);
    web_view_host_ = nullptr;
    web_view_.reset();
    // A runtime that cannot be started again leaves the window empty; the
    // close box still works, and the next start of the program tries again.
    (void)start_web_view(WindowSpec(*plan_), *page);
  });
}

Recovery Win32NativeWindow::process_ended(const ProcessEnded& ended) {
  return events_ ? events_->on_process_ended(ended) : Recovery::kNone;
}

void Win32NativeWindow::user_reloaded() {
  if (events_) events_->on_user_reload();
}

void Win32NativeWindow::deliver_page_message(std::string text) {
  if (events_) events_->on_page_message(std::move(text));
}

void Win32NativeWindow::show_document(DocumentShown shown) {
  raise(shown);
}

void Win32NativeWindow::show_origin_strip(const std::optional<StripText>& text) {
  if (!window_ || (!text && !strip_)) return;
  if (!strip_) {
    strip_ = std::make_unique<OriginStripBar>(window_, [this] {
      if (web_view_) web_view_->load_service();
    });
  }
  const bool was_shown = strip_->shown();
  strip_->show(text);
  // A new origin may need the room differently even when the strip stays.
  if (text || was_shown) lay_out_children();
}

RECT Win32NativeWindow::web_view_area() const {
  RECT area{};
  if (window_) GetClientRect(window_, &area);
  if (strip_ && strip_->shown()) {
    area.top = std::min(area.bottom, area.top + OriginStripBar::height_for(dpi_));
  }
  return area;
}

void Win32NativeWindow::lay_out_children() {
  if (!window_) return;
  if (strip_ && strip_->shown()) {
    RECT client{};
    GetClientRect(window_, &client);
    strip_->place(client.right - client.left, dpi_);
  }
  if (web_view_host_) web_view_host_->on_parent_resized(web_view_area());
}

void Win32NativeWindow::take_over_file_drop() {
  if (!file_drop_ || !window_) return;
  // Attached again now that the web view's child windows exist.
  file_drop_->attach(window_);
}

void Win32NativeWindow::on_mouse_report(bool left_button_down) {
  // Decorated windows have the system's own borders to resize with.
  if (!window_ || entry_.decorations || !entry_.resizable || is_maximized()) return;
  POINT cursor{};
  RECT frame{};
  if (!GetCursorPos(&cursor) || !GetWindowRect(window_, &frame)) return;
  const LONG border = std::max<LONG>(1, to_physical_length(5.0, scale_for_dpi(dpi_)));
  const bool west = cursor.x < frame.left + border, east = cursor.x >= frame.right - border;
  const bool north = cursor.y < frame.top + border, south = cursor.y >= frame.bottom - border;
  LRESULT hit = HTCLIENT;
  const wchar_t* cursor_name = nullptr;
  if (north && west) {
    hit = HTTOPLEFT, cursor_name = IDC_SIZENWSE;
  } else if (north && east) {
    hit = HTTOPRIGHT, cursor_name = IDC_SIZENESW;
  } else if (south && west) {
    hit = HTBOTTOMLEFT, cursor_name = IDC_SIZENESW;
  } else if (south && east) {
    hit = HTBOTTOMRIGHT, cursor_name = IDC_SIZENWSE;
  } else if (north) {
    hit = HTTOP, cursor_name = IDC_SIZENS;
  } else if (south) {
    hit = HTBOTTOM, cursor_name = IDC_SIZENS;
  } else if (west) {
    hit = HTLEFT, cursor_name = IDC_SIZEWE;
  } else if (east) {
    hit = HTRIGHT, cursor_name = IDC_SIZEWE;
  }
  if (hit == HTCLIENT) return;
  SetCursor(LoadCursorW(nullptr, cursor_name));
  if (!left_button_down) return;
  ReleaseCapture();
  PostMessageW(window_, WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit),
               MAKELPARAM(static_cast<short>(cursor.x), static_cast<short>(cursor.y)));
}

bool Win32NativeWindow::attach_web_view_host(WebViewHost* host) {
  if (!window_ || !host) return false;
  if (!SetWindowSubclass(window_, web_view_hook, kWebViewHookId,
                         reinterpret_cast<DWORD_PTR>(this))) {
    return false;
  }
  web_view_host_ = host;
  return true;
}

LRESULT CALLBACK Win32NativeWindow::web_view_hook(HWND window, UINT message, WPARAM wparam,
                                                  LPARAM lparam, UINT_PTR, DWORD_PTR data) {
  auto* self = reinterpret_cast<Win32NativeWindow*>(data);
  WebViewHost* host = self->web_view_host_;
  if (!host) return DefSubclassProc(window, message, wparam, lparam);
  switch (message) {
    case WM_SIZE:
      self->lay_out_children();
      break;
    case WM_SETFOCUS:
    case WM_ENTERSIZEMOVE:
      host->on_parent_focused();
      break;
    case WM_WINDOWPOSCHANGED:
      host->on_parent_moved();
      break;
    case WM_DESTROY:
      RemoveWindowSubclass(window, web_view_hook, kWebViewHookId);
      host->on_parent_destroyed();
      break;
    default:
      break;
  }
  return DefSubclassProc(window, message, wparam, lparam);
}

}  // namespace qelvo::shell::win32
