// Answers to the page's window queries, from the window's state at the moment
// of asking. In a per-monitor-aware process every rectangle is physical.
#include <vector>

#include "shell/win32/dpi.h"
#include "shell/win32/system_functions.h"
#include "shell/win32/win32_window.h"

namespace qelvo::shell::win32 {

namespace {

// A reversed rectangle counts as 0: without the clamp, a width of -6 would wrap to 4294967290. The
// empty rectangles left by a failed or skipped query come out as 0 by 0.
PhysicalSize size_of(const RECT& rect) {
  return {static_cast<uint32_t>(std::max<LONG>(0, rect.right - rect.left)),
          static_cast<uint32_t>(std::max<LONG>(0, rect.bottom - rect.top))};
}

std::optional<MonitorInfo> describe(HMONITOR monitor) {
  MONITORINFOEXW info{};
  info.cbSize = sizeof(info);
  if (!monitor || !GetMonitorInfoW(monitor, &info)) return std::nullopt;
  MonitorInfo described;
  described.name = to_utf8(info.szDevice);
  described.size = size_of(info.rcMonitor);
  described.position = {info.rcMonitor.left, info.rcMonitor.top};
  described.scale_factor = scale_for_dpi(dpi_for_monitor(monitor));
  return described;
}

// `list` carries the vector's address from available_monitors. A monitor that cannot be described
// is left out, and TRUE keeps the enumeration going to the next.
BOOL CALLBACK collect_monitor(HMONITOR monitor, HDC, RECT*, LPARAM list) {
  if (auto info = describe(monitor)) {
    reinterpret_cast<std::vector<MonitorInfo>*>(list)->push_back(std::move(*info));
  }
  return TRUE;
}

}  // namespace

double Win32NativeWindow::scale_factor() const {
  return scale_for_dpi(window_ ? dpi_for_window(window_) : kDefaultDpi);
}

PhysicalPosition Win32NativeWindow::inner_position() const {
  POINT origin{0, 0};
  if (window_) ClientToScreen(window_, &origin);
  return {origin.x, origin.y};
}

PhysicalPosition Win32NativeWindow::outer_position() const {
  RECT frame{};
  if (window_) GetWindowRect(window_, &frame);
  return {frame.left, frame.top};
}

PhysicalSize Win32NativeWindow::inner_size() const {
  RECT client{};
  if (window_) GetClientRect(window_, &client);
  return size_of(client);
}

PhysicalSize Win32NativeWindow::outer_size() const {
  RECT frame{};
  if (window_) GetWindowRect(window_, &frame);
  return size_of(frame);
}

bool Win32NativeWindow::is_minimized() const {
  return window_ && IsIconic(window_);
}

bool Win32NativeWindow::is_maximized() const {
  return window_ && IsZoomed(window_);
}

// The foreground window is a top-level one, so focus inside the web view's child windows still
// counts as ours.
bool Win32NativeWindow::is_focused() const {
  return window_ && GetForegroundWindow() == window_;
}

bool Win32NativeWindow::is_decorated() const {
  // WS_CAPTION is two bits, WS_BORDER among them, so a plain test for non-zero would take a bare
  // border for a title bar.
  return window_ && (GetWindowLongW(window_, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
}

bool Win32NativeWindow::is_resizable() const {
  return window_ && (GetWindowLongW(window_, GWL_STYLE) & WS_SIZEBOX) != 0;
}

bool Win32NativeWindow::is_maximizable() const {
  return window_ && (GetWindowLongW(window_, GWL_STYLE) & WS_MAXIMIZEBOX) != 0;
}

bool Win32NativeWindow::is_minimizable() const {
  return window_ && (GetWindowLongW(window_, GWL_STYLE) & WS_MINIMIZEBOX) != 0;
}

bool Win32NativeWindow::is_closable() const {
  if (!window_) return false;
  HMENU menu = GetSystemMenu(window_, FALSE);
  if (!menu) return true;
  const UINT state = GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND);
  // GetMenuState answers -1 when the menu has no such item, which counts as closable. It needs its
  // own test, as -1 has every bit set and would look disabled.
  return state == static_cast<UINT>(-1) || (state & (MF_DISABLED | MF_GRAYED)) == 0;
}

bool Win32NativeWindow::is_visible() const {
  return window_ && IsWindowVisible(window_);
}

std::string Win32NativeWindow::title() const {
  if (!window_) return {};
  const int length = GetWindowTextLengthW(window_);
  // One more character for the terminating null, which the returned count leaves out; the resize
  // then drops it, and a failed read gives an empty title.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(window_, text.data(), length + 1);
  text.resize(static_cast<size_t>(std::max(0, copied)));
  return to_utf8(text);
}

std::optional<MonitorInfo> Win32NativeWindow::current_monitor() const {
  if (!window_) return std::nullopt;
  // A window off every monitor gives null here, which describe turns into no answer; the placement
  // code takes the nearest monitor instead.
  return describe(MonitorFromWindow(window_, MONITOR_DEFAULTTONULL));
}

std::optional<MonitorInfo> Win32NativeWindow::primary_monitor() const {
  return describe(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
}

std::vector<MonitorInfo> Win32NativeWindow::available_monitors() const {
  std::vector<MonitorInfo> monitors;
  // The call returns only after the last callback, so the address of a local is enough.
  EnumDisplayMonitors(nullptr, nullptr, collect_monitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

}  // namespace qelvo::shell::win32
