// The window itself: its class and styles, icons, the taskbar, and the
// messages the system sends it. Placement and the web view's host live
// beside it (win32_window_placement.cpp, win32_window_web_view.cpp).
#include "shell/win32/win32_window.h"

#include <commctrl.h>
#include <shobjidl.h>

#include <cwchar>
#include <utility>
#include <vector>

#include "shell/win32/dpi.h"
#include "shell/win32/file_drop.h"
#include "shell/win32/frame_theme.h"
#include "shell/win32/origin_strip_bar.h"
#include "shell/win32/system_functions.h"
#include "shell/win32/web_view2.h"

namespace qelvo::shell::win32 {

namespace {

DWORD window_style(const WindowEntry& entry) {
  DWORD style = WS_SYSMENU | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  style |= entry.decorations ? WS_CAPTION : WS_POPUP;
  if (entry.resizable) style |= WS_SIZEBOX;
  if (entry.minimizable) style |= WS_MINIMIZEBOX;
  // Maximising needs a resizable frame as well: an entry that is maximizable but not resizable
  // gets neither WS_SIZEBOX nor this button.
  if (entry.maximizable && entry.resizable) style |= WS_MAXIMIZEBOX;
  return style;
}

DWORD window_ex_style(const WindowEntry& entry) {
  // WS_EX_APPWINDOW asks for a taskbar button for all windows; set_taskbar_tab takes it away again
  // where the entry wants none.
  DWORD style = WS_EX_WINDOWEDGE | WS_EX_ACCEPTFILES | WS_EX_APPWINDOW;
  if (entry.always_on_top) style |= WS_EX_TOPMOST;
  return style;
}

// The picture as a native icon: a 32-bit colour bitmap whose alpha carries
// the transparency, and an empty mask.
HICON make_icon(const RgbaIcon& icon) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = static_cast<LONG>(icon.width);
  info.bmiHeader.biHeight = -static_cast<LONG>(icon.height);  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP color = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!color || !bits) return nullptr;
  auto* out = static_cast<uint8_t*>(bits);
  // Swaps red and blue, since the bitmap stores BGRA: 10 20 30 255 becomes 30 20 10 255. Rows of
  // 32-bit pixels have no padding, so one flat loop covers the picture. The loop is bounded by the
  // source, so its length has to match width and height, which create checks beforehand.
  for (size_t i = 0; i + 3 < icon.rgba.size(); i += 4) {
    out[i] = icon.rgba[i + 2];
    out[i + 1] = icon.rgba[i + 1];
    out[i + 2] = icon.rgba[i];
    out[i + 3] = icon.rgba[i + 3];
  }
  // CreateBitmap wants rows of whole 16-bit words at one bit per pixel: width 17 gives (17 + 15) /
  // 16 = 2 words, 4 bytes; width 16 gives 2 bytes.
  const size_t mask_row = ((icon.width + 15) / 16) * 2;
  const std::vector<uint8_t> mask_bits(mask_row * icon.height, 0);
  HBITMAP mask = CreateBitmap(static_cast<int>(icon.width), static_cast<int>(icon.height), 1, 1,
                              mask_bits.data());
  ICONINFO parts{TRUE, 0, 0, mask, color};
  // The icon gets its own copies of both bitmaps, so they are deleted below whether or not this
  // succeeds. The caller owns the handle and frees it with DestroyIcon.
  HICON handle = mask ? CreateIconIndirect(&parts) : nullptr;
  if (mask) DeleteObject(mask);
  DeleteObject(color);
  return handle;
}

// Needs COM on this thread, which create_event_loop provides. Failure is not reported: the window
// works on with the taskbar button its styles gave it.
void set_taskbar_tab(HWND window, bool shown) {
  ITaskbarList* taskbar = nullptr;
  if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList,
                              reinterpret_cast<void**>(&taskbar)))) {
    return;
  }
  if (SUCCEEDED(taskbar->HrInit())) {
    if (shown) {
      taskbar->AddTab(window);
    } else {
      taskbar->DeleteTab(window);
    }
  }
  taskbar->Release();
}

bool register_window_class(WNDPROC procedure) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  // No icon, cursor or background: the web view paints and sets the cursor.
  window_class.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = Win32NativeWindow::kClassName;
  window_class.lpfnWndProc = procedure;
  // One class serves all windows of this type. From the second window on, registration fails
  // because the class exists, which counts as success.
  if (RegisterClassExW(&window_class)) return true;
  return GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

Result<std::unique_ptr<NativeWindow>, ShellError> Win32NativeWindow::create(const WindowSpec& plan,
                                                                            UiTaskQueue& ui_queue) {
  // The braces make the product run in size_t, so large sizes do not wrap in 32 bits. A 2 by 2
  // icon needs exactly 16 bytes; make_icon relies on this match.
  if (plan.icon && plan.icon->rgba.size() != size_t{plan.icon->width} * plan.icon->height * 4) {
    return fail(ShellError::from(WindowError{
        WindowErrorKind::kBadIcon, "the pixel data does not match the width and height"}));
  }
  // Owned from the start, so when create_native fails halfway the destructor releases what was
  // already made.
  std::unique_ptr<Win32NativeWindow> window(new Win32NativeWindow(plan, ui_queue));
  if (!window->create_native(plan)) {
    return fail(ShellError::from(WindowError{WindowErrorKind::kWindowFailed, {}}));
  }
  return std::unique_ptr<NativeWindow>(std::move(window));
}

// The plan must carry an entry; events may be null, as raise tests for it.
Win32NativeWindow::Win32NativeWindow(const WindowSpec& plan, UiTaskQueue& ui_queue)
    : entry_(*plan.entry), events_(plan.events), ui_queue_(ui_queue) {}

// Sizing and placing the window already sends messages to handle_message. ready_ stays false until
// the end, so none of them is reported as a change.
bool Win32NativeWindow::create_native(const WindowSpec& plan) {
  if (!register_window_class(window_procedure)) return false;
  // Hidden at first; shown once it has its size, icon and theme.
  window_ = CreateWindowExW(window_ex_style(entry_), kClassName, to_wide(entry_.title).c_str(),
                            window_style(entry_), CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (!window_) return false;
  dpi_ = dpi_for_window(window_);

  if ((GetSystemMetrics(SM_DIGITIZER) & NID_READY) != 0) RegisterTouchWindow(window_, TWF_WANTPALM);

  // A theme set in the entry wins; otherwise the system's is taken, and WM_SETTINGCHANGE keeps
  // following it.
  theme_ = entry_.theme.value_or(system_frame_theme());
  apply_frame_theme(window_, theme_);

  set_taskbar_tab(window_, !entry_.skip_taskbar);
  set_icons(plan.icon);

  apply_client_size();
  apply_placement();
  RedrawWindow(window_, nullptr, nullptr, RDW_INTERNALPAINT);
  // Comes after size and placement, since centring depends on the final size.
  if (entry_.center && !entry_.fullscreen) center_in_work_area();

  if (entry_.file_drop_enabled) {
    // Created with a reference that this object holds until the destructor calls Release.
    file_drop_ = new FileDropTarget([this](const FileDrag& drag) { raise(WindowChange{drag}); });
    file_drop_->attach(window_);
  }

  // The starting point for report_size_and_position: a later message raises a change if it differs
  // from these values.
  last_size_ = inner_size();
  last_position_ = outer_position();
  ready_ = true;
  return true;
}

void Win32NativeWindow::set_icons(const RgbaIcon* icon) {
  if (icon && icon->width > 0 && icon->height > 0) small_icon_ = make_icon(*icon);
  // The window uses the handle without owning it, so small_icon_ has to live until the window is
  // gone.
  SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon_));
  SendMessageW(window_, WM_SETICON, ICON_BIG, 0);
}

Win32NativeWindow::~Win32NativeWindow() {
  *alive_ = false;
  // DestroyWindow below sends WM_DESTROY at once, back into this half-destroyed object. With
  // events_ cleared, the WindowGone it raises reaches no listener.
  events_ = nullptr;
  // window_ is null if destroy or the system ended the window earlier, so it is not destroyed
  // twice. The icon goes last, after the window that shows it.
  if (window_) DestroyWindow(window_);
  if (file_drop_) {
    file_drop_->detach();
    file_drop_->Release();
  }
  if (small_icon_) DestroyIcon(small_icon_);
}

void Win32NativeWindow::raise(const WindowChange& change) {
  if (ready_ && events_) events_->on_change(change);
}

void Win32NativeWindow::post_focus(bool focused) {
  // Raised after the message being handled, like every focus report.
  ui_queue_.post([this, focused, alive = alive_] {
    if (*alive) raise(FocusChanged{focused});
  });
}

// Ends the native window but not this object. WindowGone is raised before DestroyWindow returns,
// and WM_NCDESTROY clears window_, so a second call does nothing.
void Win32NativeWindow::destroy() {
  if (window_) DestroyWindow(window_);
}

LRESULT CALLBACK Win32NativeWindow::window_procedure(HWND window, UINT message, WPARAM wparam,
                                                     LPARAM lparam) {
  // CreateWindowExW passes the object along in lpCreateParams. window_ is set here because further
  // messages arrive before that call returns. Messages ahead of WM_NCCREATE or after WM_NCDESTROY
  // find no object and get the default handling.
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Win32NativeWindow*>(
        reinterpret_cast<const CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32NativeWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wparam, lparam);
  return self->handle_message(message, wparam, lparam);
}

void Win32NativeWindow::report_size_and_position() {
  // A minimised window reports an empty client area and a position far off screen; skipping it
  // keeps the last real values.
  if (!ready_ || IsIconic(window_)) return;
  const PhysicalSize size = inner_size();
  if (last_size_ != size) {
    // Stored before raising, so a listener that resizes the window and re-enters here does not get
    // the same change again.
    last_size_ = size;
    raise(SizeChanged{size});
  }
  const PhysicalPosition position = outer_position();
  if (last_position_ != position) {
    last_position_ = position;
    raise(PositionChanged{position});
  }
}

void Win32NativeWindow::on_destroyed() {
  // The handle is still valid at this point, as window_ is cleared later, in WM_NCDESTROY.
  // WindowGone is raised last, once the drop target has let go.
  if (file_drop_) file_drop_->detach();
  web_view_host_ = nullptr;
  raise(WindowGone{});
}

LRESULT Win32NativeWindow::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
  HWND window = window_;
  switch (message) {
    case WM_CLOSE:
      if (making_web_view_) {
        close_pending_ = true;
        return 0;
      }
      // The shell decides: it destroys the window unless a listener objects.
      raise(CloseAsked{});
      return 0;
    case WM_DESTROY:
      on_destroyed();
      return 0;
    case WM_NCDESTROY:
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      window_ = nullptr;
      return DefWindowProcW(window, message, wparam, lparam);
    case WM_SIZE:
    case WM_MOVE:
      report_size_and_position();
      break;
    case WM_DPICHANGED: {
      dpi_ = LOWORD(wparam);
      if (const auto* suggested = reinterpret_cast<const RECT*>(lparam)) {
        SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      }
      // The strip's height follows the DPI even where the size stays.
      lay_out_children();
      raise(ScaleChanged{scale_for_dpi(dpi_), inner_size()});
      return 0;
    }
    case WM_SETTINGCHANGE:
      if (!entry_.theme && lparam &&
          std::wcscmp(reinterpret_cast<const wchar_t*>(lparam), L"ImmersiveColorSet") == 0) {
        const Theme theme = system_frame_theme();
        if (theme != theme_) {
          theme_ = theme;
          apply_frame_theme(window, theme);
          raise(ThemeSwitched{theme});
          if (web_view_) web_view_->set_color_scheme(theme);
        }
      }
      break;
    // Once the web view exists it holds the focus and reports it itself.
    case WM_SETFOCUS:
      if (!web_view_) post_focus(true);
      break;
    case WM_KILLFOCUS:
      if (!web_view_) post_focus(false);
      break;
    case WM_GETMINMAXINFO:
      apply_size_limits(*reinterpret_cast<MINMAXINFO*>(lparam));
      return 0;
    case WM_SETCURSOR:
      // No class cursor (the web view sets its own); until it exists the
      // client area shows the arrow.
      if (LOWORD(lparam) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        return TRUE;
      }
      break;
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(window, &client);
      FillRect(reinterpret_cast<HDC>(wparam), &client, GetSysColorBrush(COLOR_WINDOW));
      return 1;
    }
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace qelvo::shell::win32
