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
  return GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND make_control(const wchar_t* control_class, const std::wstring& text, DWORD style,
                  HWND parent) {
  return CreateWindowExW(0, control_class, text.c_str(), WS_CHILD | style, 0, 0, 0, 0, parent,
                         nullptr, GetModuleHandleW(nullptr), nullptr);
}

SIZE text_size(HWND control, HFONT font, const std::wstring& text) {
  SIZE size{};
  if (HDC dc = GetDC(control)) {
    const HGDIOBJ before = SelectObject(dc, font);
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, before);
    ReleaseDC(control, dc);
  }
  return size;
}

std::wstring words_of(HWND control) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace

OriginStripBar::OriginStripBar(HWND parent, std::function<void()> back) : back_(std::move(back)) {
  if (!register_strip_class(procedure)) return;
  window_ = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0,
                            0, 0, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window_) return;
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  warning_ = make_control(L"STATIC", to_wide(words::tr(strip_words::kNotSecure)),
                          SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE, window_);
  origin_ =
      make_control(L"STATIC", L"", SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE | WS_VISIBLE, window_);
  button_ = make_control(L"BUTTON", to_wide(words::tr(strip_words::kBackToService)),
                         BS_PUSHBUTTON | WS_VISIBLE, window_);
}

OriginStripBar::~OriginStripBar() {
  if (window_) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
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
  origin_text_ = to_wide(text->origin);
  // The window's own text is the whole origin, for screen readers and for
  // anyone who asks the window what it shows.
  SetWindowTextW(window_, origin_text_.c_str());
  ShowWindow(warning_, text->not_secure ? SW_SHOWNA : SW_HIDE);
  ShowWindow(window_, SW_SHOWNA);
}

void OriginStripBar::place(int width, UINT dpi) {
  if (!window_) return;
  use_font(dpi);
  const int height = height_for(dpi), padding = scaled(kPadding, dpi);
  const int control = scaled(kControlHeight, dpi), top = (height - 1 - control) / 2;
  MoveWindow(window_, 0, 0, width, height, TRUE);

  const int button_width = text_size(button_, font_, words_of(button_)).cx + 3 * padding;
  const int button_left = width - padding - button_width;
  MoveWindow(button_, button_left, top, button_width, control, TRUE);

  int left = padding;
  if (GetWindowLongW(warning_, GWL_STYLE) & WS_VISIBLE) {
    const int warning_width = text_size(warning_, font_, words_of(warning_)).cx;
    MoveWindow(warning_, left, top, warning_width, control, TRUE);
    left += warning_width + padding;
  }
  const int origin_width = std::max(0, button_left - padding - left);
  MoveWindow(origin_, left, top, origin_width, control, TRUE);
  fit_origin(origin_width);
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
  metrics.lfMessageFont.lfHeight =
      MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi), static_cast<int>(system_dpi));
  HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
  if (!font) return;
  for (HWND control : {warning_, origin_, button_}) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  if (font_) DeleteObject(font_);
  font_ = font;
  font_dpi_ = dpi;
}

void OriginStripBar::fit_origin(int width) {
  // What tells a look-alike from the real site is the end of its host
  // ("chat.qelvo.example.attacker.test"): an origin too long to show whole
  // loses its start, never its end.
  std::wstring shown = origin_text_;
  if (text_size(origin_, font_, shown).cx > width) {
    size_t low = 1, high = origin_text_.size();
    while (low < high) {
      const size_t cut = (low + high) / 2;
      if (text_size(origin_, font_, L"\u2026" + origin_text_.substr(cut)).cx <= width) {
        high = cut;
      } else {
        low = cut + 1;
      }
    }
    shown = L"\u2026" + origin_text_.substr(low);
  }
  SetWindowTextW(origin_, shown.c_str());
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
