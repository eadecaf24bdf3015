/*
 * Finds the newer DPI functions at run time and steps down to older ones where they are absent, so
 * the program does not need them in order to load. Awareness has to be set before the first window
 * is made, because the later queries and the fallbacks depend on it. The queries keep their
 * function pointers in static locals, so a lookup happens once and a missing function is
 * remembered as null.
 */
#include "shell/win32/dpi.h"

#include "shell/win32/system_functions.h"

namespace qelvo::shell::win32 {

namespace {

// Declared here rather than taken from newer SDK headers: these are the
// documented values, and the functions are found at run time anyway.
using DpiContext = HANDLE;
const DpiContext kPerMonitorAwareV2 = reinterpret_cast<DpiContext>(static_cast<LONG_PTR>(-4));
const DpiContext kPerMonitorAware = reinterpret_cast<DpiContext>(static_cast<LONG_PTR>(-3));
constexpr int kProcessPerMonitorDpiAware = 2;
constexpr int kMonitorEffectiveDpi = 0;

using SetProcessDpiAwarenessContextFn = BOOL WINAPI(DpiContext);
using SetProcessDpiAwarenessFn = HRESULT WINAPI(int);
using GetDpiForWindowFn = UINT WINAPI(HWND);
using GetDpiForMonitorFn = HRESULT WINAPI(HMONITOR, int, UINT*, UINT*);
using AdjustWindowRectExForDpiFn = BOOL WINAPI(RECT*, DWORD, BOOL, DWORD, UINT);

// LOGPIXELSX on the whole screen's device context; a failed or zero answer becomes 96, so callers
// never scale by zero.
UINT screen_dpi() {
  HDC screen = GetDC(nullptr);
  if (!screen) return kDefaultDpi;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : kDefaultDpi;
}

}  // namespace

void make_process_dpi_aware() {
  if (auto* set_context = system_function<SetProcessDpiAwarenessContextFn>(
          L"user32.dll", "SetProcessDpiAwarenessContext")) {
    // A system can have this function and still refuse version 2, hence the second try with the
    // older context.
    if (!set_context(kPerMonitorAwareV2)) set_context(kPerMonitorAware);
    return;
  }
  if (auto* set_awareness =
          system_function<SetProcessDpiAwarenessFn>(L"shcore.dll", "SetProcessDpiAwareness")) {
    set_awareness(kProcessPerMonitorDpiAware);
    return;
  }
  SetProcessDPIAware();
}

UINT dpi_for_monitor(HMONITOR monitor) {
  static auto* get_for_monitor =
      system_function<GetDpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor");
  if (get_for_monitor && monitor) {
    UINT x = 0, y = 0;
    if (SUCCEEDED(get_for_monitor(monitor, kMonitorEffectiveDpi, &x, &y)) && x > 0) return x;
  }
  // Windows scales an unaware process's windows itself and shows it a 96 DPI desktop, so 96 is the
  // matching answer.
  return IsProcessDPIAware() ? screen_dpi() : kDefaultDpi;
}

UINT dpi_for_window(HWND window) {
  static auto* get_for_window =
      system_function<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow");
  if (get_for_window) {
    const UINT dpi = get_for_window(window);
    // GetDpiForWindow answers 0 for an invalid window handle.
    return dpi == 0 ? kDefaultDpi : dpi;
  }
  static auto* get_for_monitor =
      system_function<GetDpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor");
  if (get_for_monitor) {
    UINT x = 0, y = 0;
    // Nearest gives a monitor even for a window that lies wholly off screen.
    HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    if (SUCCEEDED(get_for_monitor(monitor, kMonitorEffectiveDpi, &x, &y)) && x > 0) return x;
  }
  if (IsProcessDPIAware()) {
    HDC context = GetDC(window);
    if (context) {
      const int dpi = GetDeviceCaps(context, LOGPIXELSX);
      ReleaseDC(window, context);
      if (dpi > 0) return static_cast<UINT>(dpi);
    }
  }
  return kDefaultDpi;
}

RECT outer_rect_for_client(RECT client, DWORD style, DWORD ex_style, UINT dpi) {
  static auto* adjust_for_dpi =
      system_function<AdjustWindowRectExForDpiFn>(L"user32.dll", "AdjustWindowRectExForDpi");
  RECT rect = client;
  if (adjust_for_dpi) {
    if (adjust_for_dpi(&rect, style, FALSE, ex_style, dpi)) return rect;
    // The failed call may have changed the rectangle, so the fallback starts again from the client
    // area.
    rect = client;
  }
  // This older call takes no DPI, so `dpi` has no effect on the frame here. FALSE means the window
  // has no menu bar.
  AdjustWindowRectEx(&rect, style, FALSE, ex_style);
  return rect;
}

}  // namespace qelvo::shell::win32
