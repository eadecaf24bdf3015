#include "shell/win32/win32_window.h"

#include <commctrl.h>
#include <shobjidl.h>

#include <algorithm>
#include <cwchar>
#include <utility>
#include <vector>

#include "shell/first_window_fit.h"
#include "shell/pixels.h"
#include "shell/win32/dpi.h"
#include "shell/win32/file_drop.h"
#include "shell/win32/frame_theme.h"
#include "shell/win32/system_functions.h"
#include "shell/win32/web_view2.h"

namespace qelvo::shell::win32 {

namespace {

constexpr UINT_PTR kWebViewHookId = 1;

DWORD window_style(const WindowEntry& entry) {
  DWORD style = WS_SYSMENU | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  style |= entry.decorations ? WS_CAPTION : WS_POPUP;
  if (entry.resizable) style |= WS_SIZEBOX;
  if (entry.minimizable) style |= WS_MINIMIZEBOX;
  if (entry.maximizable && entry.resizable) style |= WS_MAXIMIZEBOX;
  return style;
}

DWORD window_ex_style(const WindowEntry& entry) {
  DWORD style = WS_EX_WINDOWEDGE | WS_EX_ACCEPTFILES | WS_EX_APPWINDOW;
  if (entry.always_on_top) style |= WS_EX_TOPMOST;
  return style;
}

SIZE outer_size_for(double logical_width, double logical_height, HWND window, UINT dpi) {
  const double scale = scale_for_dpi(dpi);
  RECT client{0, 0, static_cast<LONG>(to_physical_length(logical_width, scale)),
              static_cast<LONG>(to_physical_length(logical_height, scale))};
  const RECT outer =
      outer_rect_for_client(client, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)),
                            static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)), dpi);
  return {outer.right - outer.left, outer.bottom - outer.top};
}

// The picture as a native icon: a 32-bit colour bitmap whose alpha carries
// the transparency, and an empty mask.
HICON make_icon(const RgbaIcon& icon) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = static_cast<LONG>(icon.width);
  info.bmiHeader.biHeight = -static_cast<LONG>(icon.height);  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP color = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!color || !bits) return nullptr;
  auto* out = static_cast<uint8_t*>(bits);
  for (size_t i = 0; i + 3 < icon.rgba.size(); i += 4) {
    out[i] = icon.rgba[i + 2];
    out[i + 1] = icon.rgba[i + 1];
    out[i + 2] = icon.rgba[i];
    out[i + 3] = icon.rgba[i + 3];
  }
  const size_t mask_row = ((icon.width + 15) / 16) * 2;
  const std::vector<uint8_t> mask_bits(mask_row * icon.height, 0);
  HBITMAP mask = CreateBitmap(static_cast<int>(icon.width), static_cast<int>(icon.height), 1, 1,
                              mask_bits.data());
  ICONINFO parts{TRUE, 0, 0, mask, color};
  HICON handle = mask ? CreateIconIndirect(&parts) : nullptr;
  if (mask) DeleteObject(mask);
  DeleteObject(color);
  return handle;
}

void set_taskbar_tab(HWND window, bool shown) {
  ITaskbarList* taskbar = nullptr;
  if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList,
                              reinterpret_cast<void**>(&taskbar)))) {
    return;
  }
  if (SUCCEEDED(taskbar->HrInit())) {
    if (shown) {
      taskbar->AddTab(window);
    } else {
      taskbar->DeleteTab(window);
    }
  }
  taskbar->Release();
}

bool register_window_class(WNDPROC procedure) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  // No icon, cursor or background: the web view paints and sets the cursor.
  window_class.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = Win32NativeWindow::kClassName;
  window_class.lpfnWndProc = procedure;
  if (RegisterClassExW(&window_class)) return true;
  return GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

Result<std::unique_ptr<NativeWindow>, ShellError> Win32NativeWindow::create(const WindowSpec& plan,
                                                                            UiTaskQueue& ui_queue) {
  if (plan.icon && plan.icon->rgba.size() != size_t{plan.icon->width} * plan.icon->height * 4) {
    return fail(ShellError::from(WindowError{
        WindowErrorKind::kBadIcon, "the pixel data does not match the width and height"}));
  }
  std::unique_ptr<Win32NativeWindow> window(new Win32NativeWindow(plan, ui_queue));
  if (!window->create_native(plan)) {
    return fail(ShellError::from(WindowError{WindowErrorKind::kWindowFailed, {}}));
  }
  return std::unique_ptr<NativeWindow>(std::move(window));
}

Win32NativeWindow::Win32NativeWindow(const WindowSpec& plan, UiTaskQueue& ui_queue)
    : entry_(*plan.entry), events_(plan.events), ui_queue_(ui_queue) {}

bool Win32NativeWindow::create_native(const WindowSpec& plan) {
  if (!register_window_class(window_procedure)) return false;
  // Hidden at first; shown once it has its size, icon and theme.
  window_ = CreateWindowExW(window_ex_style(entry_), kClassName, to_wide(entry_.title).c_str(),
                            window_style(entry_), CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (!window_) return false;
  dpi_ = dpi_for_window(window_);

  if ((GetSystemMetrics(SM_DIGITIZER) & NID_READY) != 0) RegisterTouchWindow(window_, TWF_WANTPALM);

  theme_ = entry_.theme.value_or(system_frame_theme());
  apply_frame_theme(window_, theme_);

  set_taskbar_tab(window_, !entry_.skip_taskbar);
  set_icons(plan.icon);

  apply_client_size();
  apply_placement();
  RedrawWindow(window_, nullptr, nullptr, RDW_INTERNALPAINT);
  if (entry_.center && !entry_.fullscreen) {
    HMONITOR monitor = MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    RECT frame{};
    if (GetMonitorInfoW(monitor, &info) && GetWindowRect(window_, &frame)) {
      const RECT& area = info.rcWork;
      const LONG x = area.left + ((area.right - area.left) - (frame.right - frame.left)) / 2;
      const LONG y = area.top + ((area.bottom - area.top) - (frame.bottom - frame.top)) / 2;
      SetWindowPos(window_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }

  if (entry_.file_drop_enabled) {
    file_drop_ = new FileDropTarget([this](const FileDrag& drag) { raise(WindowChange{drag}); });
    file_drop_->attach(window_);
  }

  last_size_ = inner_size();
  last_position_ = outer_position();
  ready_ = true;
  return true;
}

void Win32NativeWindow::set_icons(const RgbaIcon* icon) {
  if (icon && icon->width > 0 && icon->height > 0) small_icon_ = make_icon(*icon);
  SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon_));
  SendMessageW(window_, WM_SETICON, ICON_BIG, 0);
}

void Win32NativeWindow::apply_client_size() {
  if (const auto fitted = fit_to_work_area()) {
    const RECT client{0, 0, static_cast<LONG>(fitted->client.width),
                      static_cast<LONG>(fitted->client.height)};
    const RECT outer =
        outer_rect_for_client(client, static_cast<DWORD>(GetWindowLongW(window_, GWL_STYLE)),
                              static_cast<DWORD>(GetWindowLongW(window_, GWL_EXSTYLE)), dpi_);
    SetWindowPos(window_, nullptr, fitted->position.x, fitted->position.y, outer.right - outer.left,
                 outer.bottom - outer.top, SWP_NOACTIVATE | SWP_NOZORDER | SWP_ASYNCWINDOWPOS);
    fitted_ = true;
    return;
  }
  const LogicalSize wanted = wanted_client_size(entry_);
  const SIZE outer = outer_size_for(wanted.width, wanted.height, window_, dpi_);
  SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy,
               SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER | SWP_ASYNCWINDOWPOS);
}

std::optional<FittedWindow> Win32NativeWindow::fit_to_work_area() const {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (!GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &info)) {
    return std::nullopt;
  }
  const RECT& area = info.rcWork;
  // The frame of these styles at this DPI: the outer rectangle of an empty
  // client area.
  const RECT frame =
      outer_rect_for_client(RECT{}, static_cast<DWORD>(GetWindowLongW(window_, GWL_STYLE)),
                            static_cast<DWORD>(GetWindowLongW(window_, GWL_EXSTYLE)), dpi_);
  // Where the window would go: the entry's place, else the one the system
  // chose when the window was made.
  std::optional<PhysicalPosition> position;
  RECT placed{};
  const double scale = scale_for_dpi(dpi_);
  if (entry_.x && entry_.y) {
    position = PhysicalPosition{to_physical_coordinate(*entry_.x, scale),
                                to_physical_coordinate(*entry_.y, scale)};
  } else if (GetWindowRect(window_, &placed)) {
    position = PhysicalPosition{placed.left, placed.top};
  }
  const FitMeasures measures{
      .work_area = {area.left, area.top,
                    static_cast<uint32_t>(std::max(0L, area.right - area.left)),
                    static_cast<uint32_t>(std::max(0L, area.bottom - area.top))},
      .frame = {static_cast<uint32_t>(frame.right - frame.left),
                static_cast<uint32_t>(frame.bottom - frame.top)},
      .scale = scale,
      .position = position,
  };
  return fit_first_window(entry_, measures);
}

void Win32NativeWindow::apply_placement() {
  if (entry_.content_protected) SetWindowDisplayAffinity(window_, WDA_MONITOR);
  if (entry_.visible) ShowWindow(window_, entry_.maximized ? SW_SHOWMAXIMIZED : SW_SHOW);
  if (!entry_.closable) {
    EnableMenuItem(GetSystemMenu(window_, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
  }
  // A window shrunk to fit has been placed inside the work area already.
  if (entry_.x && entry_.y && !fitted_) {
    const double scale = scale_for_dpi(dpi_);
    SetWindowPos(window_, nullptr, to_physical_coordinate(*entry_.x, scale),
                 to_physical_coordinate(*entry_.y, scale), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (entry_.fullscreen) enter_fullscreen();
}

void Win32NativeWindow::enter_fullscreen() {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (!GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &info)) return;
  const LONG_PTR style = GetWindowLongPtrW(window_, GWL_STYLE);
  SetWindowLongPtrW(window_, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_CAPTION | WS_SIZEBOX));
  const RECT& area = info.rcMonitor;
  SetWindowPos(window_, HWND_TOP, area.left, area.top, area.right - area.left,
               area.bottom - area.top, SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
  fullscreen_ = true;
}

Win32NativeWindow::~Win32NativeWindow() {
  *alive_ = false;
  events_ = nullptr;
  if (window_) DestroyWindow(window_);
  if (file_drop_) {
    file_drop_->detach();
    file_drop_->Release();
  }
  if (small_icon_) DestroyIcon(small_icon_);
}

void Win32NativeWindow::raise(const WindowChange& change) {
  if (ready_ && events_) events_->on_change(change);
}

void Win32NativeWindow::post_focus(bool focused) {
  // Raised after the message being handled, like every focus report.
  ui_queue_.post([this, focused, alive = alive_] {
    if (*alive) raise(FocusChanged{focused});
  });
}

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
  const bool posted = pending_restart_.has_value();
  pending_restart_ = first;
  if (posted) return;
  // Not inside the runtime's own report: the old web view is released
  // first, and the new one waits for the runtime in a nested loop.
  ui_queue_.post([this, alive = alive_] {
    if (!*alive) return;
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

void Win32NativeWindow::deliver_page_message(std::string text) {
  if (events_) events_->on_page_message(std::move(text));
}

void Win32NativeWindow::show_document(DocumentShown shown) {
  raise(shown);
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

void Win32NativeWindow::destroy() {
  if (window_) DestroyWindow(window_);
}

bool Win32NativeWindow::attach_web_view_host(WebViewHost* host) {
  if (!window_ || !host) return false;
  if (!SetWindowSubclass(window_, web_view_hook, kWebViewHookId,
                         reinterpret_cast<DWORD_PTR>(host))) {
    return false;
  }
  web_view_host_ = host;
  return true;
}

LRESULT CALLBACK Win32NativeWindow::web_view_hook(HWND window, UINT message, WPARAM wparam,
                                                  LPARAM lparam, UINT_PTR, DWORD_PTR data) {
  auto* host = reinterpret_cast<WebViewHost*>(data);
  switch (message) {
    case WM_SIZE: {
      RECT client{};
      GetClientRect(window, &client);
      host->on_parent_resized(client);
      break;
    }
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

LRESULT CALLBACK Win32NativeWindow::window_procedure(HWND window, UINT message, WPARAM wparam,
                                                     LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Win32NativeWindow*>(
        reinterpret_cast<const CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32NativeWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wparam, lparam);
  return self->handle_message(message, wparam, lparam);
}

void Win32NativeWindow::report_size_and_position() {
  if (!ready_ || IsIconic(window_)) return;
  const PhysicalSize size = inner_size();
  if (last_size_ != size) {
    last_size_ = size;
    raise(SizeChanged{size});
  }
  const PhysicalPosition position = outer_position();
  if (last_position_ != position) {
    last_position_ = position;
    raise(PositionChanged{position});
  }
}

void Win32NativeWindow::on_destroyed() {
  if (file_drop_) file_drop_->detach();
  web_view_host_ = nullptr;
  raise(WindowGone{});
}

LRESULT Win32NativeWindow::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
  HWND window = window_;
  switch (message) {
    case WM_CLOSE:
      if (making_web_view_) {
        close_pending_ = true;
        return 0;
      }
      // The shell decides: it destroys the window unless a listener objects.
      raise(CloseAsked{});
      return 0;
    case WM_DESTROY:
      on_destroyed();
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      window_ = nullptr;
      return DefWindowProcW(window, message, wparam, lparam);
    case WM_SIZE:
    case WM_MOVE:
      report_size_and_position();
      break;
    case WM_DPICHANGED: {
      dpi_ = LOWORD(wparam);
      if (const auto* suggested = reinterpret_cast<const RECT*>(lparam)) {
        SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      }
      raise(ScaleChanged{scale_for_dpi(dpi_), inner_size()});
      return 0;
    }
    case WM_SETTINGCHANGE:
      if (!entry_.theme && lparam &&
          std::wcscmp(reinterpret_cast<const wchar_t*>(lparam), L"ImmersiveColorSet") == 0) {
        const Theme theme = system_frame_theme();
        if (theme != theme_) {
          theme_ = theme;
          apply_frame_theme(window, theme);
          raise(ThemeSwitched{theme});
          if (web_view_) web_view_->set_color_scheme(theme);
        }
      }
      break;
    // Once the web view exists it holds the focus and reports it itself.
    case WM_SETFOCUS:
      if (!web_view_) post_focus(true);
      break;
    case WM_KILLFOCUS:
      if (!web_view_) post_focus(false);
      break;
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
      if (entry_.min_width && entry_.min_height) {
        const SIZE size = outer_size_for(*entry_.min_width, *entry_.min_height, window, dpi_);
        limits->ptMinTrackSize = {size.cx, size.cy};
      }
      if (entry_.max_width && entry_.max_height) {
        const SIZE size = outer_size_for(*entry_.max_width, *entry_.max_height, window, dpi_);
        limits->ptMaxTrackSize = {size.cx, size.cy};
      }
      return 0;
    }
    case WM_SETCURSOR:
      // No class cursor (the web view sets its own); until it exists the
      // client area shows the arrow.
      if (LOWORD(lparam) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        return TRUE;
      }
      break;
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(window, &client);
      FillRect(reinterpret_cast<HDC>(wparam), &client, GetSysColorBrush(COLOR_WINDOW));
      return 1;
    }
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace qelvo::shell::win32
