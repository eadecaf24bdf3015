/*
 * Shows a page's origin in a strip across the top of a parent window, with an optional warning and
 * a button that runs the caller's callback. The strip starts hidden and without size; show stores
 * what to say and place lays it out, so a new text needs both, show first. Messages reach the
 * object through a pointer in the window's user data, which is cleared by whichever goes first,
 * the window or the object.
 */
#include "shell/win32/origin_strip_bar.h"

#include <algorithm>

#include "shell/win32/system_functions.h"

namespace qelvo::shell::win32 {

namespace {

// In device-independent pixels, turned into the window's at its DPI.
constexpr int kHeight = 32;
constexpr int kControlHeight = 24;
constexpr int kPadding = 8;

int scaled(int length, UINT dpi) {
  return MulDiv(length, static_cast<int>(dpi), 96);
}

bool register_strip_class(WNDPROC procedure) {
  WNDCLASSEXW strip_class{};
  strip_class.cbSize = sizeof(strip_class);
  strip_class.hInstance = GetModuleHandleW(nullptr);
  strip_class.lpszClassName = OriginStripBar::kClassName;
  strip_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  strip_class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  strip_class.lpfnWndProc = procedure;
  if (RegisterClassExW(&strip_class)) return true;
  // The class outlives a strip, so the next strip in the process finds it registered already,
  // which counts as success.
  return GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND make_control(const wchar_t* control_class, const std::wstring& text, DWORD style,
                  HWND parent) {
  return CreateWindowExW(0, control_class, text.c_str(), WS_CHILD | style, 0, 0, 0, 0, parent,
                         nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Widths of texts in one font, on one device context for all of them.
class TextMeter {
 public:
  TextMeter(HWND window, HFONT font) : window_(window), dc_(GetDC(window)) {
    if (dc_) before_ = SelectObject(dc_, font);
  }
  ~TextMeter() {
    if (!dc_) return;
    // The font must leave the device context before use_font or the destructor can delete it.
    SelectObject(dc_, before_);
    ReleaseDC(window_, dc_);
  }
  TextMeter(const TextMeter&) = delete;
  TextMeter& operator=(const TextMeter&) = delete;

  int width(const std::wstring& text) const {
    SIZE size{};
    // Without a device context each text measures 0, so fitted_from_the_end returns it whole.
    if (dc_) GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
  }

 private:
  HWND window_;
  HDC dc_;
  HGDIOBJ before_ = nullptr;
};

// What tells a look-alike from the real site is the end of its host
// ("chat.qelvo.example.attacker.test"): an origin too long to show whole
// loses its start, never its end.
std::wstring fitted_from_the_end(const std::wstring& text, int width, const TextMeter& meter) {
  if (meter.width(text) <= width) return text;
  // A binary search for the smallest cut that fits. At least one character goes, since the whole
  // text was too wide; the ellipsis alone is the last resort and is not measured. With 10
  // characters the first cut tried is 5: if it fits, the answer lies in 1 to 5, else in 6 to 10.
  size_t low = 1, high = text.size();
  while (low < high) {
    const size_t cut = (low + high) / 2;
    if (meter.width(L"\u2026" + text.substr(cut)) <= width) {
      high = cut;
    } else {
      low = cut + 1;
    }
  }
  return L"\u2026" + text.substr(low);
}

}  // namespace

OriginStripBar::OriginStripBar(HWND parent, std::function<void()> back)
    : warning_text_(to_wide(words::tr(strip_words::kNotSecure))),
      button_text_(to_wide(words::tr(strip_words::kBackToService))),
      back_(std::move(back)) {
  if (!register_strip_class(procedure)) return;
  window_ = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0,
                            0, 0, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window_) return;
  // Stored only after creation, so messages sent while the window is being made get the default
  // handling.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  warning_ =
      make_control(L"STATIC", warning_text_, SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE, window_);
  origin_ =
      make_control(L"STATIC", L"", SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE | WS_VISIBLE, window_);
  button_ = make_control(L"BUTTON", button_text_, BS_PUSHBUTTON | WS_VISIBLE, window_);
}

OriginStripBar::~OriginStripBar() {
  if (window_) {
    // Cleared first, so the messages that DestroyWindow sends no longer reach handle.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  // The controls that drew with the font are gone by now; WM_SETFONT never gave them ownership of
  // it.
  if (font_) DeleteObject(font_);
}

int OriginStripBar::height_for(UINT dpi) {
  return scaled(kHeight, dpi);
}

void OriginStripBar::show(const std::optional<StripText>& text) {
  if (!window_) return;
  shown_ = text.has_value();
  if (!text) {
    ShowWindow(window_, SW_HIDE);
    return;
  }
  // The origin label keeps its old text here, since how much of it fits is known only in place.
  origin_text_ = to_wide(text->origin);
  not_secure_ = text->not_secure;
  // The window's own text is the whole origin, for screen readers and for
  // anyone who asks the window what it shows.
  SetWindowTextW(window_, origin_text_.c_str());
  ShowWindow(warning_, not_secure_ ? SW_SHOWNA : SW_HIDE);
  ShowWindow(window_, SW_SHOWNA);
}

void OriginStripBar::place(int width, UINT dpi) {
  if (!window_) return;
  use_font(dpi);
  const int height = height_for(dpi), padding = scaled(kPadding, dpi);
  // One pixel of the height belongs to the line at the bottom. At 96 DPI, top is (32 - 1 - 24) / 2
  // = 3.
  const int control = scaled(kControlHeight, dpi), top = (height - 1 - control) / 2;
  MoveWindow(window_, 0, 0, width, height, TRUE);

  const TextMeter meter(window_, font_);
  const int button_width = meter.width(button_text_) + 3 * padding;
  const int button_left = width - padding - button_width;
  MoveWindow(button_, button_left, top, button_width, control, TRUE);

  int left = padding;
  if (not_secure_) {
    const int warning_width = meter.width(warning_text_);
    MoveWindow(warning_, left, top, warning_width, control, TRUE);
    left += warning_width + padding;
  }
  // The origin gets what the others leave; in a narrow window that would fall below 0.
  const int origin_width = std::max(0, button_left - padding - left);
  MoveWindow(origin_, left, top, origin_width, control, TRUE);
  SetWindowTextW(origin_, fitted_from_the_end(origin_text_, origin_width, meter).c_str());
}

void OriginStripBar::use_font(UINT dpi) {
  if (font_ && font_dpi_ == dpi) return;
  // The user's message font (the one their language's dialogs use), which
  // the system gives at its own DPI.
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return;
  UINT system_dpi = 96;
  if (HDC screen = GetDC(nullptr)) {
    system_dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
  }
  // A height of -12 given at 96 DPI becomes -18 for a window at 144.
  metrics.lfMessageFont.lfHeight =
      MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi), static_cast<int>(system_dpi));
  HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
  // The old font and font_dpi_ stay as they were, so the next place tries again.
  if (!font) return;
  for (HWND control : {warning_, origin_, button_}) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  // Only now do the controls no longer use the old font.
  if (font_) DeleteObject(font_);
  font_ = font;
  font_dpi_ = dpi;
}

LRESULT CALLBACK OriginStripBar::procedure(HWND window, UINT message, WPARAM wparam,
                                           LPARAM lparam) {
  auto* self = reinterpret_cast<OriginStripBar*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return self ? self->handle(message, wparam, lparam)
              : DefWindowProcW(window, message, wparam, lparam);
}

LRESULT OriginStripBar::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (reinterpret_cast<HWND>(lparam) == button_ && HIWORD(wparam) == BN_CLICKED && back_) {
        back_();
        return 0;
      }
      break;
    case WM_CTLCOLORSTATIC:
      // The returned brush fills the label's background, so it has to match the colour set behind
      // the text. The system owns the brush; it is not to be deleted.
      if (reinterpret_cast<HWND>(lparam) == warning_) {
        const HDC dc = reinterpret_cast<HDC>(wparam);
        SetTextColor(dc, RGB(0xC4, 0x2B, 0x1C));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
      }
      break;
    case WM_PAINT: {
      // A line under the strip parts it from the page.
      PAINTSTRUCT paint{};
      if (HDC dc = BeginPaint(window_, &paint)) {
        RECT line{};
        GetClientRect(window_, &line);
        line.top = line.bottom - 1;
        FillRect(dc, &line, GetSysColorBrush(COLOR_3DSHADOW));
        EndPaint(window_, &paint);
      }
      return 0;
    }
    case WM_NCDESTROY: {
      // Gone with the parent window, before us.
      const HWND window = window_;
      // From here on show and place return at once, and the destructor does not destroy the window
      // again. The local copy of the handle is for the default handling, which still needs it.
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      window_ = warning_ = origin_ = button_ = nullptr;
      return DefWindowProcW(window, message, wparam, lparam);
    }
    default:
      break;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

}  // namespace qelvo::shell::win32
