// Where the window goes and how large it is: the first size and place, the
// fit to the work area, full screen, centring and the size limits.
#include "shell/win32/win32_window.h"

#include <algorithm>

#include "shell/first_window_fit.h"
#include "shell/pixels.h"
#include "shell/win32/dpi.h"

namespace qelvo::shell::win32 {

namespace {

// Scales the logical client size to physical pixels at `dpi`, then grows it by the frame that the
// window's current styles need. At 144 DPI, a scale of 1.5, a client of 800 by 600 becomes 1200 by
// 900, and the result is that plus the frame.
SIZE outer_size_for(double logical_width, double logical_height, HWND window, UINT dpi) {
  const double scale = scale_for_dpi(dpi);
  RECT client{0, 0, static_cast<LONG>(to_physical_length(logical_width, scale)),
              static_cast<LONG>(to_physical_length(logical_height, scale))};
  const RECT outer =
      outer_rect_for_client(client, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)),
                            static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)), dpi);
  return {outer.right - outer.left, outer.bottom - outer.top};
}

}  // namespace

// A successful fit sets size and place together and raises fitted_, which makes apply_placement
// leave the entry's own position alone, so this has to run before it.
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
  // Both coordinates are needed: an entry with only x takes the system's place for both. If that
  // rectangle cannot be read either, the position stays empty.
  if (entry_.x && entry_.y) {
    position = PhysicalPosition{to_physical_coordinate(*entry_.x, scale),
                                to_physical_coordinate(*entry_.y, scale)};
  } else if (GetWindowRect(window_, &placed)) {
    position = PhysicalPosition{placed.left, placed.top};
  }
  // Negative lengths are raised to 0 first, since the cast to unsigned would turn them into huge
  // ones. A frame rectangle from -8, -31 to 8, 8 gives a frame of 16 by 39.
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
    // Greying SC_CLOSE in the window's own system menu disables the close box too, and is_closable
    // reads this same state back.
    EnableMenuItem(GetSystemMenu(window_, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
  }
  // A window shrunk to fit has been placed inside the work area already.
  if (entry_.x && entry_.y && !fitted_) {
    const double scale = scale_for_dpi(dpi_);
    SetWindowPos(window_, nullptr, to_physical_coordinate(*entry_.x, scale),
                 to_physical_coordinate(*entry_.y, scale), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Last, because enter_fullscreen covers the monitor the window is on by now; a later move would
  // shift it off.
  if (entry_.fullscreen) enter_fullscreen();
}

// The monitor is read before anything changes, so a failure leaves the styles and fullscreen_ as
// they were.
void Win32NativeWindow::enter_fullscreen() {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (!GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &info)) return;
  const LONG_PTR style = GetWindowLongPtrW(window_, GWL_STYLE);
  SetWindowLongPtrW(window_, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_CAPTION | WS_SIZEBOX));
  const RECT& area = info.rcMonitor;
  // SWP_FRAMECHANGED makes the system work out the frame again, which a change of style alone does
  // not do. The monitor's whole rectangle, unlike its work area, includes the taskbar's strip.
  SetWindowPos(window_, HWND_TOP, area.left, area.top, area.right - area.left,
               area.bottom - area.top, SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
  fullscreen_ = true;
}

void Win32NativeWindow::center_in_work_area() {
  HMONITOR monitor = MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  RECT frame{};
  if (GetMonitorInfoW(monitor, &info) && GetWindowRect(window_, &frame)) {
    const RECT& area = info.rcWork;
    // A work area 1920 wide starting at 0 puts a window 1200 wide at x = 360. One wider than the
    // area gets a negative offset and overhangs both sides equally.
    const LONG x = area.left + ((area.right - area.left) - (frame.right - frame.left)) / 2;
    const LONG y = area.top + ((area.bottom - area.top) - (frame.bottom - frame.top)) / 2;
    SetWindowPos(window_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Track sizes are outer sizes while the entry's limits are for the client area, hence the added
// frame. A limit with only one of its two dimensions set is ignored, and the value already in
// `limits` stays.
void Win32NativeWindow::apply_size_limits(MINMAXINFO& limits) const {
  if (entry_.min_width && entry_.min_height) {
    const SIZE size = outer_size_for(*entry_.min_width, *entry_.min_height, window_, dpi_);
    limits.ptMinTrackSize = {size.cx, size.cy};
  }
  if (entry_.max_width && entry_.max_height) {
    const SIZE size = outer_size_for(*entry_.max_width, *entry_.max_height, window_, dpi_);
    limits.ptMaxTrackSize = {size.cx, size.cy};
  }
}

}  // namespace qelvo::shell::win32
