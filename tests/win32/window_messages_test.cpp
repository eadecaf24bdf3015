// What the window layer reports when its window gets the system's own
// messages: a real window on Wine's display, with a web view from the
// loader double (whose web view has a child window of its own, as the
// runtime's has), inside the program's own Window, which keeps the file
// scope and closes the window unless a listener objects.
#include <windows.h>
// After windows.h, which they build on.
#include <ole2.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop_input.h"
#include "shell/file_scope.h"
#include "shell/win32/system_functions.h"
#include "shell/win32/win32_platform.h"
#include "shell/win32/win32_window.h"
#include "shell/window.h"
#include "support/utf8_path.h"

namespace qelvo::shell::win32 {
namespace {

using namespace std::chrono_literals;

using qelvo::testing::utf8_path;

std::string describe(const std::vector<std::string>& paths) {
  std::string text = "[";
  for (const auto& path : paths) text += (text.size() > 1 ? ", " : "") + path;
  return text + "]";
}

std::string describe(PhysicalSize size) {
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// One line per change, so a failure shows what was heard.
std::string describe(const WindowChange& change) {
  struct Describe {
    std::string operator()(const SizeChanged& c) const { return "size " + describe(c.size); }
    std::string operator()(const PositionChanged& c) const {
      return "position " + std::to_string(c.position.x) + "," + std::to_string(c.position.y);
    }
    std::string operator()(const CloseAsked&) const { return "close asked"; }
    std::string operator()(const WindowGone&) const { return "gone"; }
    std::string operator()(const FocusChanged& c) const {
      return c.focused ? "focus in" : "focus out";
    }
    std::string operator()(const ScaleChanged& c) const {
      char scale[16];
      std::snprintf(scale, sizeof(scale), "%g", c.scale_factor);
      return std::string("scale ") + scale + " " + describe(c.size);
    }
    std::string operator()(const FileDrag& c) const {
      if (const auto* over = std::get_if<FilesOver>(&c.event)) {
        return "files over " + describe(over->paths);
      }
      if (const auto* dropped = std::get_if<FilesDropped>(&c.event)) {
        return "files dropped " + describe(dropped->paths);
      }
      return "drag cancelled";
    }
    std::string operator()(const ThemeSwitched& c) const {
      return c.theme == Theme::kDark ? "theme dark" : "theme light";
    }
    std::string operator()(const DocumentShown&) const { return "document"; }
  };
  return std::visit(Describe{}, change);
}

// Runs the message loop for `duration`: what was sent, posted or queued by
// then has been handled.
void pump_for(std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left.count()), QS_ALLINPUT);
  }
}

// --- data dragged in from another program ---------------------------------

// Stack-held COM objects: they outlive every use, so counting is moot.
template <typename Interface>
class Unowned : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, kId)) {
      *object = static_cast<Interface*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

 private:
  static constexpr const IID& kId = __uuidof(Interface);
};

// Data in one clipboard format, in global memory, as Explorer (CF_HDROP) or
// an editor (CF_UNICODETEXT) offers it.
class DraggedData final : public Unowned<IDataObject> {
 public:
  static DraggedData files(const std::vector<std::wstring>& paths) {
    DROPFILES header{};
    header.pFiles = sizeof(header);
    header.fWide = TRUE;
    std::wstring list;
    for (const auto& path : paths) list += path + L'\0';
    list += L'\0';
    DraggedData data(CF_HDROP);
    data.bytes_.resize(sizeof(header) + list.size() * sizeof(wchar_t));
    std::memcpy(data.bytes_.data(), &header, sizeof(header));
    std::memcpy(data.bytes_.data() + sizeof(header), list.data(), list.size() * sizeof(wchar_t));
    return data;
  }
  static DraggedData text(const std::wstring& text) {
    DraggedData data(CF_UNICODETEXT);
    data.bytes_.assign(reinterpret_cast<const BYTE*>(text.c_str()),
                       reinterpret_cast<const BYTE*>(text.c_str() + text.size() + 1));
    return data;
  }

  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes_.size());
    if (!memory) return E_OUTOFMEMORY;
    std::copy(bytes_.begin(), bytes_.end(), static_cast<BYTE*>(GlobalLock(memory)));
    GlobalUnlock(memory);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = memory;
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    return format && format->cfFormat == format_ && (format->tymed & TYMED_HGLOBAL) != 0
               ? S_OK
               : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    if (out) out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }

 private:
  explicit DraggedData(CLIPFORMAT format) : format_(format) {}
  CLIPFORMAT format_;
  std::vector<BYTE> bytes_;
};

// The hand that drags: holds the drag over the window for a few of the
// system's checks, then lets go (`end` DRAGDROP_S_DROP) or takes it away
// (DRAGDROP_S_CANCEL). Keeps every effect the target offered.
class DragHand final : public Unowned<IDropSource> {
 public:
  explicit DragHand(HRESULT end) : end_(end) {}
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL, DWORD) override {
    return ++checks_ < kChecksBeforeTheEnd ? S_OK : end_;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override {
    offered.push_back(effect);
    return DRAGDROP_S_USEDEFAULTCURSORS;
  }
  std::vector<DWORD> offered;

 private:
  static constexpr int kChecksBeforeTheEnd = 5;
  HRESULT end_;
  int checks_ = 0;
};

// --- the window under test ------------------------------------------------

class TestOwner final : public WindowOwner {
 public:
  explicit TestOwner(UiTaskQueue& queue) : queue_(queue) {}
  bool on_ui_thread() const override { return true; }
  bool post(std::function<void()> task) override { return queue_.post(std::move(task)); }
  FileScope& file_scope() override { return scope; }
  void window_gone(Window&) override { gone = true; }
  void page_message(Window&, std::string) override {}

  FileScope scope;
  bool gone = false;

 private:
  UiTaskQueue& queue_;
};

std::filesystem::path test_folder() {
  return std::filesystem::temp_directory_path() /
         ("qelvo-window-messages-" + std::to_string(GetCurrentProcessId()));
}

std::filesystem::path double_log() {
  return test_folder() / "calls.log";
}

std::vector<std::string> double_calls() {
  std::vector<std::string> lines;
  std::ifstream file(double_log(), std::ios::binary);
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// One window, as the program makes it, and everything its listeners hear.
struct Scene {
  Scene(Platform& platform, const WindowEntry& entry) : owner(platform.ui_queue()) {
    window = std::make_shared<Window>(owner, "main");
    const WindowSpec plan{
        .entry = &entry,
        .address = url::parse("https://chat.qelvo.test/").value(),
        .data_folder = std::nullopt,
        .icon = nullptr,
        .page_scripts = {},
        .events = window.get(),
    };
    auto created = platform.create_window(plan);
    if (!created) return;
    handle = static_cast<Win32NativeWindow&>(*created.value()).handle();
    window->attach(std::move(created).value());
    window->add_listener([this](const WindowChange& change) {
      if (const auto* close = std::get_if<CloseAsked>(&change); close && keep_open) {
        close->cancel.cancel();
      }
      if (const auto* drag = std::get_if<FileDrag>(&change)) {
        if (std::holds_alternative<FilesDropped>(drag->event)) scope_at_drop = dropped_allowed();
      }
      if (!std::holds_alternative<DocumentShown>(change)) heard.push_back(describe(change));
    });
    pump_for(300ms);
    RECT frame{};
    GetWindowRect(handle, &frame);
    first_position = "position " + std::to_string(frame.left) + "," + std::to_string(frame.top);
  }

  ~Scene() {
    restore_system_theme();
    if (other_window) DestroyWindow(other_window);
    if (window) window->detach();
    pump_for(50ms);
  }

  NativeWindow& native() { return *window->native(); }
  std::string client() { return "size " + describe(native().inner_size()); }
  std::string position() {
    const PhysicalPosition at = native().outer_position();
    return "position " + std::to_string(at.x) + "," + std::to_string(at.y);
  }

  // What the listeners and the web view heard from here on.
  void start_listening() {
    heard.clear();
    calls_seen = double_calls().size();
  }
  std::vector<std::string> calls_since() const {
    auto calls = double_calls();
    calls.erase(calls.begin(), calls.begin() + static_cast<ptrdiff_t>(calls_seen));
    return calls;
  }

  bool dropped_allowed() const {
    return owner.scope.is_allowed(utf8_path(dropped_file)) &&
           owner.scope.is_allowed(utf8_path(dropped_folder / L"inside.txt"));
  }

  // A drag of `data` into the middle of the window, ended by `end`; the
  // effect DoDragDrop settled on.
  DWORD drag(DraggedData data, HRESULT end) {
    RECT client{};
    GetClientRect(handle, &client);
    POINT middle{client.right / 2, client.bottom / 2};
    ClientToScreen(handle, &middle);
    SetCursorPos(middle.x, middle.y);
    DragHand hand(end);
    DWORD effect = DROPEFFECT_NONE;
    drag_result =
        DoDragDrop(&data, &hand, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, &effect);
    offered = hand.offered;
    return effect;
  }

  // The system's WM_DPICHANGED for a move to a monitor at `to`: it suggests
  // a frame whose client area is the present one scaled from the window's
  // present DPI. Wine draws every frame at the system's DPI whatever the
  // message says, so the suggestion keeps the frame the window has now.
  void change_dpi(UINT to) {
    RECT frame{}, inner{};
    GetWindowRect(handle, &frame);
    GetClientRect(handle, &inner);
    const LONG extra_width = (frame.right - frame.left) - inner.right;
    const LONG extra_height = (frame.bottom - frame.top) - inner.bottom;
    RECT suggested{
        frame.left, frame.top,
        frame.left + extra_width + MulDiv(inner.right, static_cast<int>(to), static_cast<int>(dpi)),
        frame.top + extra_height +
            MulDiv(inner.bottom, static_cast<int>(to), static_cast<int>(dpi))};
    SendMessageW(handle, WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
    dpi = to;
  }

  // The user's choice of light or dark applications, written where the
  // system keeps it and announced as the system announces it. Put back as
  // it was when the scene ends (no other window test runs meanwhile).
  void switch_system_theme(bool dark) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kPersonalize, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (!theme_before) {
      DWORD value = 0, size = sizeof(value);
      theme_before = RegQueryValueExW(key, kAppsUseLightTheme, nullptr, nullptr,
                                      reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS
                         ? std::optional<DWORD>(value)
                         : std::optional<DWORD>(kNoValue);
    }
    const DWORD light = dark ? 0 : 1;
    RegSetValueExW(key, kAppsUseLightTheme, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&light),
                   sizeof(light));
    RegCloseKey(key);
    SendMessageW(handle, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));
  }
  void restore_system_theme() {
    if (!theme_before) return;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kPersonalize, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
      return;
    }
    if (*theme_before == kNoValue) {
      RegDeleteValueW(key, kAppsUseLightTheme);
    } else {
      RegSetValueExW(key, kAppsUseLightTheme, 0, REG_DWORD,
                     reinterpret_cast<const BYTE*>(&*theme_before), sizeof(DWORD));
    }
    RegCloseKey(key);
  }
  static constexpr const wchar_t* kPersonalize =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
  static constexpr const wchar_t* kAppsUseLightTheme = L"AppsUseLightTheme";
  static constexpr DWORD kNoValue = 0xFFFFFFFF;
  std::optional<DWORD> theme_before;

  // Another program's window takes the foreground.
  void activate_other_window() {
    other_window =
        CreateWindowExW(0, L"STATIC", L"another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                        300, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(other_window);
  }

  // What a click on the close box turns into. (Wine's own tracking of a
  // click there is not dependable on a desktop without a window manager.)
  void click_close_box() {
    const auto point = win32_test::close_box_center(handle);
    ASSERT_TRUE(point.has_value());
    PostMessageW(handle, WM_SYSCOMMAND, SC_CLOSE, MAKELPARAM(point->x, point->y));
  }

  TestOwner owner;
  std::shared_ptr<Window> window;
  HWND handle = nullptr;
  HWND other_window = nullptr;
  UINT dpi = 96;
  std::string first_position;
  std::vector<std::string> heard;
  size_t calls_seen = 0;
  bool keep_open = false;
  std::optional<bool> scope_at_drop;
  HRESULT drag_result = E_FAIL;
  std::vector<DWORD> offered;
  std::filesystem::path dropped_file = test_folder() / L"dropped \u00fc.txt";
  std::filesystem::path dropped_folder = test_folder() / L"dropped folder";
};

class WindowMessagesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::filesystem::create_directories(test_folder() / L"dropped folder");
    std::ofstream(test_folder() / L"dropped \u00fc.txt") << "dropped";
    std::ofstream(test_folder() / L"dropped folder" / L"inside.txt") << "inside";
    const auto script = test_folder() / "page.script";
    std::ofstream(script) << "with runtime-window\n";
    SetEnvironmentVariableW(L"QELVO_WEBVIEW2_DOUBLE_LOG", double_log().wstring().c_str());
    SetEnvironmentVariableW(L"QELVO_WEBVIEW2_DOUBLE_SCRIPT", script.wstring().c_str());
    platform_ = new Win32Platform();
    ASSERT_TRUE(platform_->create_event_loop().ok());
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    std::filesystem::remove_all(test_folder(), ignored);
  }

  // The main window's entry. Its maximum lies far beyond Wine's screen
  // (1920 × 1080) so that, as on a real monitor at 144 DPI, the system does
  // not hold a 1920 × 1200 client area to the screen's size.
  static WindowEntry main_entry() {
    WindowEntry entry;
    entry.title = "QelvoChat";
    entry.width = 1280;
    entry.height = 800;
    entry.max_width = 4000;
    entry.max_height = 4000;
    return entry;
  }

  static Win32Platform* platform_;
};

Win32Platform* WindowMessagesTest::platform_ = nullptr;

// `expected` appear in this order among `calls` (each the start of a line).
::testing::AssertionResult in_order(const std::vector<std::string>& calls,
                                    const std::vector<std::string>& expected) {
  size_t at = 0;
  for (const auto& prefix : expected) {
    while (at < calls.size() && calls[at].rfind(prefix, 0) != 0) ++at;
    if (at == calls.size()) return ::testing::AssertionFailure() << "missing or late: " << prefix;
    ++at;
  }
  return ::testing::AssertionSuccess();
}

TEST_F(WindowMessagesTest, EachSystemMessageIsReportedOnceAsTheWindowNowIs) {
  struct Expected {
    std::vector<std::string> heard;
    std::vector<std::string> calls;  // the web view's, in this order
  };
  struct Case {
    const char* name;
    std::function<void(Scene&)> before;  // not heard
    std::function<void(Scene&)> act;
    std::function<Expected(Scene&)> expected;  // from the window as it is afterwards
    std::function<void(Scene&)> also;
    // Otherwise focus changes are left out: Wine passes the activation back
    // and forth while it minimizes and restores.
    bool focus_counts = false;
  };
  const auto none = [](Scene&) {};
  const auto show = [](int command) {
    return [command](Scene& s) { ShowWindow(s.handle, command); };
  };
  const auto dpi = [](UINT to) { return [to](Scene& s) { s.change_dpi(to); }; };
  const auto theme = [](bool dark) { return [dark](Scene& s) { s.switch_system_theme(dark); }; };
  const auto bounds = [](Scene& s) {
    const PhysicalSize size = s.native().inner_size();
    return "put_Bounds 0 0 " + std::to_string(size.width) + " " + std::to_string(size.height);
  };
  const auto files = [](Scene& s) {
    return describe(
        std::vector<std::string>{utf8_path(s.dropped_file), utf8_path(s.dropped_folder)});
  };
  const auto drag_files = [](HRESULT end) {
    return [end](Scene& s) {
      EXPECT_EQ(
          s.drag(DraggedData::files({s.dropped_file.wstring(), s.dropped_folder.wstring()}), end),
          static_cast<DWORD>(end == DRAGDROP_S_DROP ? DROPEFFECT_COPY : DROPEFFECT_NONE));
    };
  };
  const auto offered_only = [](DWORD effect) {
    return [effect](Scene& s) {
      ASSERT_GE(s.offered.size(), 2u);  // on entering and while over the window
      for (DWORD offered : s.offered) EXPECT_EQ(offered, effect);
    };
  };

  const Case cases[] = {
      {"a new size", none,
       [](Scene& s) {
         SetWindowPos(s.handle, nullptr, 0, 0, 1000, 700,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
       },
       [&](Scene& s) {
         return Expected{{s.client()}, {bounds(s)}};
       },
       none},
      {"a move", none,
       [](Scene& s) {
         SetWindowPos(s.handle, nullptr, 150, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
       },
       [](Scene&) {
         return Expected{{"position 150,90"}, {"NotifyParentWindowPositionChanged"}};
       },
       none},
      // Minimized, the window keeps its size and place for the page.
      {"minimized", none, show(SW_MINIMIZE),
       [](Scene&) {
         return Expected{{}, {}};
       },
       [](Scene& s) { EXPECT_TRUE(s.native().is_minimized()); }},
      {"restored after minimizing", show(SW_MINIMIZE), show(SW_RESTORE),
       [](Scene&) {
         return Expected{{}, {}};
       },
       none},
      {"maximized", none, show(SW_MAXIMIZE),
       [&](Scene& s) {
         return Expected{{s.client(), s.position()}, {bounds(s)}};
       },
       [](Scene& s) { EXPECT_TRUE(s.native().is_maximized()); }},
      {"restored after maximizing", show(SW_MAXIMIZE), show(SW_RESTORE),
       [](Scene& s) {
         return Expected{{"size 1280x800", s.first_position}, {}};
       },
       none},
      {"to a monitor at 120 DPI", none, dpi(120),
       [](Scene&) {
         return Expected{{"size 1600x1000", "scale 1.25 1600x1000"}, {"put_Bounds 0 0 1600 1000"}};
       },
       none},
      {"on to one at 144 DPI", dpi(120), dpi(144),
       [](Scene&) {
         return Expected{{"size 1920x1200", "scale 1.5 1920x1200"}, {"put_Bounds 0 0 1920 1200"}};
       },
       none},
      {"back to 96 DPI", dpi(144), dpi(96),
       [](Scene&) {
         return Expected{{"size 1280x800", "scale 1 1280x800"}, {}};
       },
       none},
      {"the system turns dark", none, theme(true),
       [](Scene&) {
         return Expected{{"theme dark"}, {"put_PreferredColorScheme 2"}};
       },
       [](Scene& s) { EXPECT_EQ(s.native().theme(), Theme::kDark); }},
      {"and light again", theme(true), theme(false),
       [](Scene&) {
         return Expected{{"theme light"}, {"put_PreferredColorScheme 1"}};
       },
       none},
      {"another program comes to the front", none, [](Scene& s) { s.activate_other_window(); },
       [](Scene&) {
         return Expected{{"focus out"}, {}};
       },
       none, true},
      {"and the window comes back to the front", [](Scene& s) { s.activate_other_window(); },
       [](Scene& s) { SetForegroundWindow(s.handle); },
       [](Scene&) {
         return Expected{{"focus in"}, {"MoveFocus 0"}};
       },
       none, true},
      {"the close box, with a listener that keeps the window", [](Scene& s) { s.keep_open = true; },
       [](Scene& s) { s.click_close_box(); },
       [](Scene&) {
         return Expected{{"close asked"}, {}};
       },
       [](Scene& s) {
         EXPECT_TRUE(IsWindow(s.handle));
         EXPECT_FALSE(s.owner.gone);
       }},
      {"the close box, with no listener that keeps the window", none,
       [](Scene& s) { s.click_close_box(); },
       [](Scene&) {
         return Expected{{"close asked", "gone"}, {"Close"}};
       },
       [](Scene& s) {
         EXPECT_FALSE(IsWindow(s.handle));
         EXPECT_TRUE(s.owner.gone);
       }},
      {"files dragged in and dropped", none, drag_files(DRAGDROP_S_DROP),
       [&](Scene& s) {
         return Expected{{"files over " + files(s), "files dropped " + files(s)}, {}};
       },
       [&](Scene& s) {
         offered_only(DROPEFFECT_COPY)(s);
         // The file, and the folder's own entries, before anyone heard.
         EXPECT_EQ(s.scope_at_drop, std::optional<bool>(true));
         EXPECT_FALSE(
             s.owner.scope.is_allowed(utf8_path(s.dropped_folder / L"inside.txt" / L"deeper")));
       }},
      {"files dragged in and taken away", none, drag_files(DRAGDROP_S_CANCEL),
       [&](Scene& s) {
         return Expected{{"files over " + files(s), "drag cancelled"}, {}};
       },
       [&](Scene& s) {
         offered_only(DROPEFFECT_COPY)(s);
         EXPECT_FALSE(s.dropped_allowed());
       }},
      // Nothing to drop: the system turns the release into a leave.
      {"text dragged in and let go", none,
       [](Scene& s) {
         EXPECT_EQ(s.drag(DraggedData::text(L"some text"), DRAGDROP_S_DROP),
                   static_cast<DWORD>(DROPEFFECT_NONE));
       },
       [](Scene&) {
         return Expected{{"files over []"}, {}};
       },
       [&](Scene& s) {
         offered_only(DROPEFFECT_NONE)(s);
         EXPECT_EQ(s.drag_result, DRAGDROP_S_DROP);
       }},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene(*platform_, main_entry());
    ASSERT_NE(scene.handle, nullptr);
    ASSERT_EQ(scene.native().inner_size(), (PhysicalSize{1280, 800}));
    c.before(scene);
    pump_for(300ms);
    scene.start_listening();
    c.act(scene);
    pump_for(500ms);
    const Expected expected = c.expected(scene);
    if (!c.focus_counts) {
      std::erase_if(scene.heard,
                    [](const std::string& heard) { return heard.rfind("focus ", 0) == 0; });
    }
    EXPECT_EQ(scene.heard, expected.heard);
    const auto calls = scene.calls_since();
    EXPECT_TRUE(in_order(calls, expected.calls));
    // Every drag reached us, none the page.
    for (const auto& call : calls) EXPECT_NE(call.rfind("runtime ", 0), 0u) << call;
    c.also(scene);
  }
}

}  // namespace
}  // namespace qelvo::shell::win32
