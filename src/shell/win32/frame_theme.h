// The window frame's light or dark look.
#pragma once

#include <windows.h>

#include "shell/window_entry.h"

namespace qelvo::shell::win32 {

// True on the Windows versions whose frames can be dark (Windows 10 1809 on).
bool system_has_dark_frames();

// The frame theme that follows the system: dark when the system's preference
// for applications is dark and high contrast is off, light otherwise (and
// always on systems without dark frames).
Theme system_frame_theme();

// Gives the frame the theme's look. Nothing is applied on systems without
// dark frames.
void apply_frame_theme(HWND window, Theme theme);

}  // namespace qelvo::shell::win32
