// The window's default icon, built into the program: no file is read and
// nothing is decoded when the window is created.
#pragma once

#include <cstdint>
#include <span>

namespace qelvo::icon {

inline constexpr uint32_t kWindowIconWidth = 500, kWindowIconHeight = 500;

// Straight (not premultiplied) red-green-blue-alpha, top row first, rows
// without padding: exactly kWindowIconWidth * kWindowIconHeight * 4 bytes,
// valid for the whole run.
std::span<const uint8_t> default_window_icon_rgba();

}  // namespace qelvo::icon
