// The Win32 window layer on its own, in a real window on Wine's display,
// with a recorder in place of the shell.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <thread>
#include <vector>

#include "shell/win32/shell_argument.h"
#include "shell/win32/win32_platform.h"
#include "shell/win32/win32_window.h"

namespace qelvo::shell::win32 {
namespace {

// Opens real windows through Win32Platform and checks them both through the NativeWindow interface
// and with direct Win32 calls on the handle. The tests share one platform with its event loop,
// while each fixture test gets a fresh recorder that stores what its windows report and can refuse
// a close. Tests that depend on posted messages or queued tasks wait with wait_until before they
// look at results. The last test needs neither window nor platform: it runs quoted addresses
// through the system's own command-line splitting.
class Recorder : public WindowEvents {
 public:
  // A refusal has to be given while this callback runs, so it comes before the change is stored.
  // With keep_open false a close request is only recorded.
  void on_change(const WindowChange& change) override {
    if (const auto* close = std::get_if<CloseAsked>(&change); close && keep_open) {
      close->cancel.cancel();
    }
    changes.push_back(change);
  }
  void on_page_message(std::string) override {}

  // Searches the whole history, so the answer stays true once a kind has been heard; nothing
  // clears the list during a test.
  template <typename Kind>
  bool heard() const {
    for (const auto& change : changes) {
      if (std::holds_alternative<Kind>(change)) return true;
    }
    return false;
  }

  bool keep_open = false;
  std::vector<WindowChange> changes;
};

class Win32WindowTest : public ::testing::Test {
 protected:
  // gtest calls this once, before the fixture's first test. The thread that runs it creates the
  // event loop and so is the UI thread for the tests.
  static void SetUpTestSuite() {
    platform_ = new Win32Platform();
    ASSERT_TRUE(platform_->create_event_loop().ok());
  }

  // The spec holds pointers, so the entry is copied into the fixture, which outlives the window a
  // test keeps in a local variable. A second call overwrites entry_, so the looping tests let one
  // window go before they create the next. Failure comes back as null for the test to assert on.
  std::unique_ptr<NativeWindow> create(const WindowEntry& entry) {
    entry_ = entry;
    const WindowSpec plan{
        .entry = &entry_,
        .address = url::parse("https://chat.qelvo.com/").value(),
        .data_folder = std::nullopt,
        .icon = &icon_,
        .page_scripts = {},
        .events = &recorder_,
    };
    auto created = platform_->create_window(plan);
    if (!created) return nullptr;
    return std::move(created).value();
  }

  static WindowEntry main_entry() {
    WindowEntry entry;
    entry.title = "QelvoChat";
    entry.width = 1280;
    entry.height = 800;
    return entry;
  }

  // The cast is unchecked and relies on the window having come from Win32Platform.
  static HWND handle(NativeWindow& window) {
    return static_cast<Win32NativeWindow&>(window).handle();
  }

  static Win32Platform* platform_;
  WindowEntry entry_;
  // 2 × 1: an opaque red pixel and a transparent one.
  RgbaIcon icon_{{255, 0, 0, 255, 0, 0, 0, 0}, 2, 1};
  Recorder recorder_;
};

Win32Platform* Win32WindowTest::platform_ = nullptr;

TEST_F(Win32WindowTest, MainWindowAnswersItsQueries) {
  auto window = create(main_entry());
  ASSERT_NE(window, nullptr);
  // At scale 1.0 the 1280 × 800 of the entry is also the physical client size expected next.
  EXPECT_DOUBLE_EQ(window->scale_factor(), 1.0);
  EXPECT_EQ(window->inner_size(), (PhysicalSize{1280, 800}));
  // The outer size adds the frame, whose thickness belongs to the system, so it is only required
  // to be larger.
  const PhysicalSize outer = window->outer_size();
  EXPECT_GT(outer.width, 1280u);
  EXPECT_GT(outer.height, 800u);
  EXPECT_EQ(window->title(), "QelvoChat");
  EXPECT_TRUE(window->is_visible());
  EXPECT_TRUE(window->is_decorated());
  EXPECT_FALSE(window->is_minimized());
  EXPECT_FALSE(window->is_maximized());
  EXPECT_FALSE(window->is_fullscreen());
  EXPECT_EQ(window->available_monitors().size(), 1u);
  ASSERT_TRUE(window->current_monitor().has_value());
  EXPECT_EQ(window->current_monitor()->size, (PhysicalSize{1920, 1080}));

  // The window icon is the small icon with its transparency; no big icon.
  auto small_icon =
      reinterpret_cast<HICON>(SendMessageW(handle(*window), WM_GETICON, ICON_SMALL, 0));
  ASSERT_NE(small_icon, nullptr);
  ICONINFO parts{};
  // GetIconInfo hands out copies of both bitmaps, which the caller must delete; the icon itself
  // stays with the window.
  ASSERT_TRUE(GetIconInfo(small_icon, &parts));
  BITMAP color{};
  GetObjectW(parts.hbmColor, sizeof(color), &color);
  EXPECT_EQ(color.bmWidth, 2);
  EXPECT_EQ(color.bmHeight, 1);
  EXPECT_EQ(color.bmBitsPixel, 32);
  DeleteObject(parts.hbmColor);
  DeleteObject(parts.hbmMask);
  EXPECT_EQ(SendMessageW(handle(*window), WM_GETICON, ICON_BIG, 0), 0);
}

TEST_F(Win32WindowTest, EntryFlagsBecomeStylesAndLimits) {
  // The client field is the inner size expected once the limits have been applied to 1280 × 800. A
  // fixed-size window is expected to lose its maximize box as well.
  struct Case {
    const char* name;
    void (*adjust)(WindowEntry&);
    bool resizable, maximizable, minimizable, closable;
    PhysicalSize client;
  };
  const Case cases[] = {
      {"defaults", [](WindowEntry&) {}, true, true, true, true, {1280, 800}},
      {"fixed size",
       [](WindowEntry& e) { e.resizable = false; },
       false,
       false,
       true,
       true,
       {1280, 800}},
      {"no close box",
       [](WindowEntry& e) { e.closable = false; },
       true,
       true,
       true,
       false,
       {1280, 800}},
      {"no minimize box",
       [](WindowEntry& e) { e.minimizable = false; },
       true,
       true,
       false,
       true,
       {1280, 800}},
      {"minimum wins",
       [](WindowEntry& e) {
         // The width of 200 is raised to 400, while the height of 800 already exceeds 300 and
         // stays, giving 400 × 800.
         e.width = 200;
         e.min_width = 400;
         e.min_height = 300;
       },
       true,
       true,
       true,
       true,
       {400, 800}},
      {"maximum wins",
       [](WindowEntry& e) {
         e.max_width = 640;
         e.max_height = 480;
       },
       true,
       true,
       true,
       true,
       {640, 480}},
      {"one half of a limit counts for nothing",
       [](WindowEntry& e) { e.max_width = 640; },
       true,
       true,
       true,
       true,
       {1280, 800}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowEntry entry = main_entry();
    c.adjust(entry);
    auto window = create(entry);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->is_resizable(), c.resizable);
    EXPECT_EQ(window->is_maximizable(), c.maximizable);
    EXPECT_EQ(window->is_minimizable(), c.minimizable);
    EXPECT_EQ(window->is_closable(), c.closable);
    EXPECT_EQ(window->inner_size(), c.client);
  }
}

// Wine's screen is 1920 × 1080 and cannot be made smaller for one test, so
// these entries ask for more than it has.
TEST_F(Win32WindowTest, AWindowTooLargeForTheWorkAreaIsShrunkAndPlacedInside) {
  // In the second case a top edge at 700 plus a height of 600 reaches 1300, past the 1080 of the
  // screen, although 600 alone would fit.
  const struct {
    const char* name;
    double width, height;
    std::optional<double> x, y;
  } cases[] = {
      {"both ways", 2400, 1500, {}, {}},
      // The height fits, only the place given does not.
      {"across, placed by the entry over the bottom edge", 2400, 600, 1000, 700},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WindowEntry entry = main_entry();
    entry.width = c.width;
    entry.height = c.height;
    entry.x = c.x;
    entry.y = c.y;
    auto window = create(entry);
    ASSERT_NE(window, nullptr);
    MONITORINFO monitor{};
    // GetMonitorInfoW fails unless the structure's size is filled in first.
    monitor.cbSize = sizeof(monitor);
    ASSERT_TRUE(
        GetMonitorInfoW(MonitorFromWindow(handle(*window), MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT& area = monitor.rcWork;
    RECT outer{};
    ASSERT_TRUE(GetWindowRect(handle(*window), &outer));
    EXPECT_GE(outer.left, area.left);
    EXPECT_GE(outer.top, area.top);
    EXPECT_LE(outer.right, area.right);
    EXPECT_LE(outer.bottom, area.bottom);
    // As large as fits, and no larger than asked.
    const PhysicalSize inner = window->inner_size();
    // The frame is measured as outer minus inner size, because the work area has to hold both. A
    // width of 2400 must therefore end as the work area's width less the frame, while a height of
    // 600 stays 600.
    const LONG frame_width = (outer.right - outer.left) - static_cast<LONG>(inner.width);
    const LONG frame_height = (outer.bottom - outer.top) - static_cast<LONG>(inner.height);
    EXPECT_EQ(static_cast<LONG>(inner.width),
              std::min<LONG>(static_cast<LONG>(c.width), area.right - area.left - frame_width));
    EXPECT_EQ(static_cast<LONG>(inner.height),
              std::min<LONG>(static_cast<LONG>(c.height), area.bottom - area.top - frame_height));
    if (c.y) {
      EXPECT_EQ(outer.bottom, area.bottom);  // moved up just enough
    }
  }
}

TEST_F(Win32WindowTest, CloseRequestIsReportedAndTheShellDecides) {
  auto window = create(main_entry());
  ASSERT_NE(window, nullptr);
  HWND native = handle(*window);

  recorder_.keep_open = true;
  // Posted rather than sent, so the request arrives through the message loop, as a user's would.
  PostMessageW(native, WM_CLOSE, 0, 0);
  ASSERT_TRUE(wait_until([&] { return recorder_.heard<CloseAsked>(); }));
  EXPECT_TRUE(IsWindow(native));
  EXPECT_FALSE(recorder_.heard<WindowGone>());

  // keep_open is still true here: a refusal holds back a close request but not destroy(). The
  // checks follow without waiting, so the window must be gone and reported by the time the call
  // returns.
  window->destroy();
  EXPECT_FALSE(IsWindow(native));
  EXPECT_TRUE(recorder_.heard<WindowGone>());
}

TEST_F(Win32WindowTest, TasksPostedFromOtherThreadsRunOnTheUiThreadInOrder) {
  const std::thread::id ui_thread = std::this_thread::get_id();
  std::vector<int> order;
  bool all_on_ui_thread = true;
  std::thread poster([&] {
    for (int i = 0; i < 5; ++i) {
      // The counter is captured by value because the task runs after the loop has moved on. The
      // other captures are plain variables without a lock, as the tasks are expected to run on the
      // waiting thread.
      platform_->ui_queue().post([&, i] {
        all_on_ui_thread = all_on_ui_thread && std::this_thread::get_id() == ui_thread;
        order.push_back(i);
      });
    }
  });
  // Joining before any waiting means that post() must not block until its task has run.
  poster.join();
  ASSERT_TRUE(wait_until([&] { return order.size() == 5; }));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(all_on_ui_thread);
}

TEST_F(Win32WindowTest, OpeningFailuresCarryTheSystemsText) {
  auto missing = platform_->open_external("https://chat.qelvo.com/", "qelvo-no-such-program");
  ASSERT_FALSE(missing.ok());
  const std::string& text = missing.error();
  // The suffix is 13 characters long, and a strictly greater size demands some message in front of
  // it. Code 2 is ERROR_FILE_NOT_FOUND.
  EXPECT_GT(text.size(), std::string(" (os error 2)").size());
  EXPECT_EQ(text.substr(text.size() - 13), " (os error 2)") << text;

  // The explicit length of 11 keeps the NUL and the b after it; without it the string would end
  // after 9 characters.
  auto with_nul = platform_->open_external(std::string("https://a\0b", 11), std::nullopt);
  ASSERT_FALSE(with_nul.ok());
  EXPECT_EQ(with_nul.error(), "path contains NUL byte(s)");
}

TEST_F(Win32WindowTest, AFixedRuntimeIsNamedToTheLoaderRelativeToTheExecutable) {
  constexpr const wchar_t* kVariable = L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER";
  wchar_t executable[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(nullptr, executable, MAX_PATH), 0u);
  std::wstring expected(executable);
  // Cuts the file name off at the last separator, so C:\\t\\a.exe gives C:\\t\\runtime\\fixed.
  expected = expected.substr(0, expected.find_last_of(L"\\/")) + L"\\runtime\\fixed";

  platform_->use_fixed_runtime("runtime\\fixed");
  wchar_t value[MAX_PATH * 2] = {};
  const DWORD length = GetEnvironmentVariableW(kVariable, value, MAX_PATH * 2);
  // Cleared before the comparison, so the variable does not reach later tests in this process even
  // when the check fails.
  SetEnvironmentVariableW(kVariable, nullptr);
  EXPECT_EQ(std::wstring(value, length), expected);
}

// CommandLineToArgvW is how the named program and the scheme handler's
// command line split what ShellExecuteW passes on.
TEST(QuotedAddress, StaysExactlyOneArgument) {
  // Each pair is an address and the argument expected from it: quotes become %22, while spaces and
  // a trailing backslash come through unchanged.
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"https://example.test/a b", L"https://example.test/a b"},
      {L"https://x.test/\" --new-window \"calc", L"https://x.test/%22 --new-window %22calc"},
      {L"https://x.test/dir\\", L"https://x.test/dir\\"},
      {L"mailto:\"a b\"@x.test", L"mailto:%22a b%22@x.test"},
  };
  for (const auto& [address, argument] : cases) {
    // The first word is split by rules of its own as the program's name, so the address has to
    // stand second to be tested as an argument.
    const std::wstring command_line = L"program.exe " + quoted_address(address);
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(command_line.c_str(), &count);
    ASSERT_NE(arguments, nullptr);
    // A quote that broke out would raise the count, and the assertion also guards the access to
    // arguments[1].
    ASSERT_EQ(count, 2);
    EXPECT_EQ(std::wstring(arguments[1]), argument);
    // The array and its strings are one block, so a single LocalFree releases them.
    LocalFree(arguments);
  }
}

}  // namespace
}  // namespace qelvo::shell::win32
