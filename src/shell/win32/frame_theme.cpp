/*
 * Chooses a window frame's theme from the system settings and applies it through the theme API and
 * DWM. Both halves check the Windows build first, so older systems get the light theme and an
 * untouched window.
 */
#include "shell/win32/frame_theme.h"

#include <uxtheme.h>

#include "shell/win32/system_functions.h"

namespace qelvo::shell::win32 {

namespace {

constexpr DWORD kFirstBuildWithDarkFrames = 17763;
// The window-composition attribute for dark colours: 20 since build 18985,
// 19 in the builds before.
constexpr DWORD kDarkModeAttribute = 20;
constexpr DWORD kDarkModeAttributeBefore20H1 = 19;

using DwmSetWindowAttributeFn = HRESULT WINAPI(HWND, DWORD, const void*, DWORD);

bool apps_prefer_dark() {
  DWORD light = 1;
  DWORD size = sizeof(light);
  const LSTATUS status = RegGetValueW(
      HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
      L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
  // A missing value, or one that is not a DWORD, fails the read and counts as light.
  return status == ERROR_SUCCESS && light == 0;
}

bool high_contrast_on() {
  HIGHCONTRASTW contrast{};
  contrast.cbSize = sizeof(contrast);
  if (!SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(contrast), &contrast, 0)) return false;
  return (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

}  // namespace

bool system_has_dark_frames() {
  return windows_build_number() >= kFirstBuildWithDarkFrames;
}

Theme system_frame_theme() {
  if (!system_has_dark_frames()) return Theme::kLight;
  return apps_prefer_dark() && !high_contrast_on() ? Theme::kDark : Theme::kLight;
}

void apply_frame_theme(HWND window, Theme theme) {
  if (!system_has_dark_frames()) return;
  const bool dark = theme == Theme::kDark;
  SetWindowTheme(window, dark ? L"DarkMode_Explorer" : nullptr, nullptr);
  // Looked up on the first call that gets here and kept, a failed lookup included.
  static auto* set_attribute =
      system_function<DwmSetWindowAttributeFn>(L"dwmapi.dll", "DwmSetWindowAttribute");
  if (!set_attribute) return;
  // DWM expects a four-byte BOOL here; a C++ bool has one byte.
  const BOOL value = dark ? TRUE : FALSE;
  // A build that knows only the older number rejects this call, which leads to the second.
  if (FAILED(set_attribute(window, kDarkModeAttribute, &value, sizeof(value)))) {
    set_attribute(window, kDarkModeAttributeBefore20H1, &value, sizeof(value));
  }
}

}  // namespace qelvo::shell::win32
