// Where a window's close box is, as the system itself finds it.
#pragma once

#include <windows.h>

#include <optional>

namespace qelvo::win32_test {

// The middle of the window's close box, as the window's own hit test finds
// it along the top of the frame; none when the frame has no close box.
inline std::optional<POINT> close_box_center(HWND window) {
  RECT frame{};
  if (!GetWindowRect(window, &frame)) return std::nullopt;
  const auto hit = [window](LONG x, LONG y) {
    return SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE;
  };
  for (LONG y = frame.top; y < frame.top + 80 && y < frame.bottom; ++y) {
    for (LONG x = frame.right - 1; x > frame.left && x > frame.right - 200; --x) {
      if (!hit(x, y)) continue;
      LONG left = x, bottom = y;
      while (left > frame.left && hit(left - 1, y)) --left;
      while (bottom < frame.bottom && hit(x, bottom + 1)) ++bottom;
      return POINT{(left + x) / 2, (y + bottom) / 2};
    }
  }
  return std::nullopt;
}

}  // namespace qelvo::win32_test
