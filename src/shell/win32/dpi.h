// Per-monitor DPI with the fallbacks that older Windows versions need.
#pragma once

#include <windows.h>

namespace qelvo::shell::win32 {

inline constexpr UINT kDefaultDpi = 96;

// Once per process: per-monitor awareness (version 2 where there is one),
// else system awareness; never fails, the oldest systems stay unaware.
void make_process_dpi_aware();

// The window's DPI: its own where the system tracks it, else its monitor's,
// else the screen's for an aware process, else 96.
UINT dpi_for_window(HWND window);

// The monitor's effective DPI, or the screen's where monitors have none.
UINT dpi_for_monitor(HMONITOR monitor);

inline double scale_for_dpi(UINT dpi) {
  return static_cast<double>(dpi) / 96.0;
}

// The outer rectangle for a client rectangle, for the given styles at `dpi`.
RECT outer_rect_for_client(RECT client, DWORD style, DWORD ex_style, UINT dpi);

}  // namespace qelvo::shell::win32
