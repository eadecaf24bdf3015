// The page the Linux edition shows when the service cannot be reached, as a
// user meets it: the program starts with nothing listening at its Service URL,
// the window shows the page with its retry button, and once a server is up the
// same window loads the service, when the button is pressed or by itself.
// Loads the window cannot finish otherwise never trap it: a mail link goes to
// the system, and another site that is down sends the window back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "support/own_page_button.h"
#include "support/page_harness.h"
#include "support/program_fixture.h"

namespace qelvo::testing {
namespace {

using namespace std::chrono_literals;

class UnreachableTest : public ProgramFixture {
 protected:
  std::optional<Screenshot::Box> wait_for_button(const WindowGeometry& window,
                                                 std::chrono::seconds timeout) {
    return wait_for_own_page_button(display_, window, timeout, "unreachable-page");
  }

  bool button_shown(const WindowGeometry& window) {
    return own_page_button_shown(display_, window);
  }

  void press(const WindowGeometry& window, const Screenshot::Box& button) {
    ASSERT_TRUE(press_own_page_button(display_, window, button));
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
    expect_no_page(window);
  }

  void expect_no_page(const WindowGeometry& window) {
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

// A loopback port of another origin with nothing listening.
std::string closed_port_elsewhere() {
  return "http://localhost:" + std::to_string(closed_loopback_port()) + "/";
}

size_t requests_for(const LoopbackServer& server, const std::string& path) {
  const auto requests = server.requests();
  return static_cast<size_t>(std::count_if(requests.begin(), requests.end(),
                                           [&](const auto& r) { return r.path() == path; }));
}

TEST_F(UnreachableTest, MailAndTelephoneLinksGoToTheSystemAndTheServiceKeepsItsBridge) {
  // Clicked as a user clicks: only the service's own click in its page
  // leads to another program. Each click waits for the
  // opener to have the address; a fetch started while the navigation is
  // under way would be cancelled with it.
  auto env = environment();
  for (const auto& [name, value] : recording_opener()) env[name] = value;
  serve({{"/", std::string(kPageHarness) + R"(
    <style>
      a, button { position: fixed; left: 0; width: 300px; height: 150px; display: block; }
      #mail { top: 0; } #call { top: 200px; } #check { top: 400px; }
    </style>
    <a id="mail" href="mailto:someone@qelvo.example?subject=Hi">Write to us</a>
    <button id="call" onclick="location.href = 'tel:4912345'">Call us</button>
    <button id="check">Still there?</button>
    <script>
      document.getElementById('check').addEventListener('click', async () => {
        await report('greeting', await settle(invoke('greet', { name: 'still here' })));
        await report('address', location.href);
        await finish();
      });
      window.addEventListener('load', () => report('ready', true));
    </script>)"}});
  start(env);
  const auto window = main_window();
  ASSERT_TRUE(window);
  ASSERT_TRUE(server_->wait_for("/report", 30s)) << program_->standard_error();
  ASSERT_TRUE(display_.click(window->id, 150, 75));
  EXPECT_EQ(opened(1), "mailto:someone@qelvo.example?subject=Hi\n");
  // One other program at a time, however fast the clicks.
  std::this_thread::sleep_for(3500ms);
  ASSERT_TRUE(display_.click(window->id, 150, 275));
  EXPECT_EQ(opened(2), "mailto:someone@qelvo.example?subject=Hi\ntel:4912345\n");
  ASSERT_TRUE(display_.click(window->id, 150, 475));
  ASSERT_TRUE(server_->wait_for("/done", 30s)) << program_->standard_error();

  const auto reports = page_reports(*server_);
  EXPECT_EQ(reports.at("greeting"), R"({"ok":"Hello, still here! You've been greeted from C++!"})");
  EXPECT_EQ(reports.at("address"), "\"http://127.0.0.1:" + std::to_string(QELVO_E2E_PORT) + "/\"");
  // Nothing loaded in its place, nothing loaded again.
  EXPECT_EQ(requests_for(*server_, "/"), 1u);
  expect_no_page(*window);
}

TEST_F(UnreachableTest, AnotherSiteThatIsDownSendsTheWindowBackToTheService) {
  // The service leads the window to another site (localhost is another
  // origin than 127.0.0.1), which leads it to a port where nothing listens.
  std::atomic<int> service_visits = 0;
  const std::string elsewhere = "http://localhost:" + std::to_string(QELVO_E2E_PORT) + "/elsewhere";
  const std::string first_visit = "<script>location.href = '" + elsewhere + "'</script>";
  const std::string visit_again = std::string(kPageHarness) + R"(<script>
    window.addEventListener('load', async () => {
      await report('greeting', await settle(invoke('greet', { name: 'back' })));
      await finish();
    });
  </script>)";
  const std::string down = closed_port_elsewhere();
  server_ = std::make_unique<LoopbackServer>(QELVO_E2E_PORT, [&](const HttpRequest& request) {
    if (request.path() == "/") {
      return HttpResponse{200, "text/html; charset=utf-8",
                          ++service_visits == 1 ? first_visit : visit_again};
    }
    if (request.path() == "/elsewhere") {
      return HttpResponse{200, "text/html; charset=utf-8",
                          "<script>location.href = '" + down + "'</script>"};
    }
    return HttpResponse{200, "text/plain", "ok"};
  });
  ASSERT_TRUE(server_->listening());
  start(environment());
  const auto window = main_window();
  ASSERT_TRUE(window);
  ASSERT_TRUE(server_->wait_for("/done", 60s)) << program_->standard_error();
  EXPECT_EQ(requests_for(*server_, "/elsewhere"), 1u);
  EXPECT_EQ(service_visits, 2);
  expect_service_shown(*window);
  EXPECT_EQ(close_window(*window), 0);
}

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
