// The page the Linux edition shows when the service cannot be reached, as a
// user meets it: the program starts with nothing listening at its Service URL,
// the window shows the page with its retry button, and once a server is up the
// same window loads the service, when the button is pressed or by itself.
#include <gtest/gtest.h>

#include <thread>

#include "support/page_harness.h"
#include "support/program_fixture.h"

namespace qelvo::testing {
namespace {

using namespace std::chrono_literals;

class UnreachableTest : public ProgramFixture {
 protected:
  // The retry button's colour (src/shell/gtk/unreachable_page.html): nothing
  // else in the window has it.
  static std::optional<Screenshot::Box> find_button(const Screenshot& shot) {
    return shot.find(0x25, 0x63, 0xeb, 500);
  }

  std::optional<Screenshot::Box> wait_for_button(const WindowGeometry& window,
                                                 std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      if (const auto shot = display_.capture(window.id)) {
        if (const auto button = find_button(*shot)) {
          shot->keep("unreachable-page");
          return button;
        }
      }
      std::this_thread::sleep_for(200ms);
    }
    return std::nullopt;
  }

  bool button_shown(const WindowGeometry& window) {
    const auto shot = display_.capture(window.id);
    return shot && find_button(*shot);
  }

  void press(const WindowGeometry& window, const Screenshot::Box& button) {
    ASSERT_TRUE(display_.click(window.id, (button.left + button.right) / 2,
                               (button.top + button.bottom) / 2));
  }

  // The service: a page that reports what the bridge answers it.
  Pages service() {
    return {{"/", std::string(kPageHarness) + R"(<script>
      window.addEventListener('load', async () => {
        await report('greeting', await settle(invoke('greet', { name: 'back' })));
        await finish();
      });
    </script>)"}};
  }

  void expect_service_shown(const WindowGeometry& window) {
    const auto reports = page_reports(*server_);
    EXPECT_EQ(reports.at("greeting"), R"({"ok":"Hello, back! You've been greeted from C++!"})");
    // The same window, now without the page.
    const auto again = main_window();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->id, window.id);
    EXPECT_EQ(display_.mapped_window_count(), 1);
    bool gone = false;
    for (int i = 0; i < 50 && !gone; ++i) {
      gone = !button_shown(window);
      if (!gone) std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(gone) << "the page is still shown";
  }
};

TEST_F(UnreachableTest, ThePagesRetryButtonLoadsTheServiceOnceItIsUp) {
  start(environment());
  const auto window = main_window();
  ASSERT_TRUE(window);
  const auto button = wait_for_button(*window, 30s);
  ASSERT_TRUE(button) << "no retry button in the window\n" << program_->standard_error();

  // Pressed while nothing listens: the page stays.
  press(*window, *button);
  std::this_thread::sleep_for(2s);
  EXPECT_TRUE(button_shown(*window));
  EXPECT_TRUE(program_->running());

  serve(service());
  press(*window, *button);
  // The press loads at once; the page's own next try is 20 s away.
  EXPECT_TRUE(server_->wait_for("/", 5s)) << "the press did not load the service";
  ASSERT_TRUE(server_->wait_for("/done", 30s)) << program_->standard_error();
  expect_service_shown(*window);
  EXPECT_EQ(close_window(*window), 0);
}

TEST_F(UnreachableTest, ThePageTriesAgainByItself) {
  start(environment());
  const auto window = main_window();
  ASSERT_TRUE(window);
  ASSERT_TRUE(wait_for_button(*window, 30s)) << program_->standard_error();

  serve(service());
  // The first try of its own comes 10 s after the failure.
  ASSERT_TRUE(server_->wait_for("/done", 40s)) << program_->standard_error();
  expect_service_shown(*window);
}

}  // namespace
}  // namespace qelvo::testing
