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

// Lets the system take back the memory that reading the pixels made resident,
// once the program holds the copy it keeps. They stay valid: read again, they
// come back from the executable's file. Where the system has no such request,
// nothing happens.
void give_back_default_window_icon_pages();

}  // namespace qelvo::icon
