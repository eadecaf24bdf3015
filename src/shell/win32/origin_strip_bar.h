// The strip above the web view of a window that shows something other than
// the service (shell/origin_strip.h): the origin it shows, "Not secure" for
// plain http, and a button back to the service. A child window of our own
// beside the web view's, not part of the page: nothing in the page can reach,
// cover or restyle it.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "shell/origin_strip.h"

namespace qelvo::shell::win32 {

class OriginStripBar {
 public:
  // A hidden child of `parent`; `back` is what the button does.
  OriginStripBar(HWND parent, std::function<void()> back);
  ~OriginStripBar();
  OriginStripBar(const OriginStripBar&) = delete;
  OriginStripBar& operator=(const OriginStripBar&) = delete;

  // Shows `text`, or hides the strip for none. Lay the parent out after.
  void show(const std::optional<StripText>& text);
  bool shown() const { return window_ && shown_; }
  // The strip's height at `dpi`, whether shown or not.
  static int height_for(UINT dpi);
  // Spreads the strip across the top of a client area `width` wide.
  void place(int width, UINT dpi);

  // The window class, which tests look for among the parent's children.
  static constexpr const wchar_t* kClassName = L"QelvoOriginStrip";

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  void use_font(UINT dpi);

  HWND window_ = nullptr;
  HWND warning_ = nullptr;
  HWND origin_ = nullptr;
  HWND button_ = nullptr;
  HFONT font_ = nullptr;
  UINT font_dpi_ = 0;
  // The words, kept for measuring them.
  const std::wstring warning_text_;
  const std::wstring button_text_;
  bool shown_ = false;
  bool not_secure_ = false;
  std::wstring origin_text_;
  std::function<void()> back_;
};

}  // namespace qelvo::shell::win32
