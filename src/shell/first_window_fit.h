// The first window on a screen too small for it: 1280 × 800 logical pixels
// and a frame do not fit a 1366 × 768 laptop, nor a 1920 × 1080 screen at
// 150 %. Each backend measures its monitor and applies the answer; the
// arithmetic is here, so that both editions shrink and place alike.
#pragma once

#include <optional>

#include "shell/window_change.h"
#include "shell/window_entry.h"

namespace qelvo::shell {

// A monitor's work area (the screen less panels and taskbars), physical
// pixels.
struct WorkArea {
  int32_t x = 0;
  int32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};

// What a backend knows about the window just before it is shown.
struct FitMeasures {
  WorkArea work_area;
  // Physical pixels the frame adds to the client area, both sides together.
  PhysicalSize frame;
  double scale = 1.0;
  // Where the frame's top-left corner would go, when the backend knows;
  // without one a shrunk window is centred.
  std::optional<PhysicalPosition> position;
};

// The client size that replaces the entry's, and where the frame's top-left
// corner goes, physical pixels.
struct FittedWindow {
  PhysicalSize client;
  PhysicalPosition position;
  bool operator==(const FittedWindow&) const = default;
};

// The entry's client size in logical pixels within its limits; each pair
// counts only when both halves are present.
struct LogicalSize {
  double width = 0;
  double height = 0;
};
LogicalSize wanted_client_size(const WindowEntry& entry);

// None when the window fits the work area as asked (or the system sizes it
// itself: maximized, full screen), and then nothing about it may change.
// Otherwise the largest client area that fits, never below the entry's
// minimum, with the whole frame placed inside the work area.
std::optional<FittedWindow> fit_first_window(const WindowEntry& entry, const FitMeasures& measures);

}  // namespace qelvo::shell
