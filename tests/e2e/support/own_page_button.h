// The button of a page of the program's own (the unreachable page, the page
// that says the service's page stopped working), found by its colour
// (src/shell/gtk/program_page.html): nothing else in the window has it.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "support/x_display.h"

namespace qelvo::testing {

inline std::optional<Screenshot::Box> find_own_page_button(const Screenshot& shot) {
  return shot.find(0x25, 0x63, 0xeb, 500);
}

inline bool own_page_button_shown(VirtualDisplay& display, const WindowGeometry& window) {
  const auto shot = display.capture(window.id);
  return shot && find_own_page_button(*shot);
}

// The button once the window shows it; the picture is kept as `picture`
// (see Screenshot::keep).
inline std::optional<Screenshot::Box> wait_for_own_page_button(VirtualDisplay& display,
                                                               const WindowGeometry& window,
                                                               std::chrono::seconds timeout,
                                                               const std::string& picture) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (const auto shot = display.capture(window.id)) {
      if (const auto button = find_own_page_button(*shot)) {
        shot->keep(picture);
        return button;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return std::nullopt;
}

inline bool press_own_page_button(VirtualDisplay& display, const WindowGeometry& window,
                                  const Screenshot::Box& button) {
  return display.click(window.id, (button.left + button.right) / 2,
                       (button.top + button.bottom) / 2);
}

}  // namespace qelvo::testing
