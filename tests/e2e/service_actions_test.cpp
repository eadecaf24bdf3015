// What the program does for the page only at the service's own word: open
// another program, print; and what it shows when the window is not the
// service.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include <nlohmann/json.hpp>

#include "support/program_fixture.h"

namespace qelvo::testing {
namespace {

using namespace std::chrono_literals;

constexpr uint16_t kOtherPort = QELVO_E2E_PORT + 1;

std::string other_origin() {
  return "http://127.0.0.1:" + std::to_string(kOtherPort);
}

std::string with_other_origin(std::string text) {
  for (auto at = text.find("OTHER"); at != std::string::npos; at = text.find("OTHER")) {
    text.replace(at, 5, other_origin());
  }
  return text;
}

class ServiceActionsTest : public ProgramFixture {
 protected:
  size_t lines_opened() const {
    const std::string text = opened();
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  }
};

// A popup may set its opener's location as often as it likes, and the
// navigation fails there each time; only a click of the user's in the
// service's own document opens another program, and then once per pause.
TEST_F(ServiceActionsTest, OnlyTheServicesOwnClickOpensAnotherProgram) {
  auto env = environment();
  for (const auto& [name, value] : recording_opener()) env[name] = value;
  serve({{"/", std::string(kPageHarness) + R"(
    <style>#mail { position: fixed; left: 0; top: 0; width: 300px; height: 150px; display: block; }</style>
    <a id="mail" href="mailto:someone@qelvo.example?body=clicked">Write to us</a>
    <script>
      window.open('/hostile.html', '_blank', 'width=300,height=200');
    </script>)"},
         {"/hostile.html", std::string(kPageHarness) + R"(<script>
      (async () => {
        for (let i = 0; i < 20; i++) {
          opener.location = 'mailto:a@b.c?body=' + i;
          await sleep(50);
        }
        await sleep(500);
        await report('hostile', await settle(opener.__QELVO_INVOKE__('greet', { name: 'still' })));
        window.close();
      })();
    </script>)"}});
  start(env);
  const auto window = main_window();
  ASSERT_TRUE(window);
  const auto hostile = wait_for_report(*server_, "hostile", 30s);
  ASSERT_TRUE(hostile.contains("hostile")) << program_->standard_error();
  // The service stayed where it was, and its bridge with it.
  EXPECT_EQ(hostile.at("hostile"), R"({"ok":"Hello, still! You've been greeted from C++!"})");
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(opened(), "");

  ASSERT_TRUE(display_.click(window->id, 150, 75));
  EXPECT_EQ(opened(1), "mailto:someone@qelvo.example?body=clicked\n");
  std::this_thread::sleep_for(3500ms);
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(display_.click(window->id, 150, 75));
    std::this_thread::sleep_for(200ms);
  }
  EXPECT_EQ(opened(2),
            "mailto:someone@qelvo.example?body=clicked\n"
            "mailto:someone@qelvo.example?body=clicked\n");
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(lines_opened(), 2u);
}

// The service's window shows no strip; a page of another site in it shows
// its origin above the page, with the way back to the service.
TEST_F(ServiceActionsTest, AnotherSiteInTheMainWindowShowsItsOriginAboveThePage) {
  LoopbackServer remote(kOtherPort, handler({{"/elsewhere.html", std::string(kPageHarness) + R"(
      <script>
        // Again whenever the window lays the page out anew.
        const measure = () => report('inner', [innerWidth, innerHeight]);
        measure();
        addEventListener('resize', measure);
      </script>)"}}));
  ASSERT_TRUE(remote.listening());
  serve({{"/", std::string(kPageHarness) + with_other_origin(R"(<script>
      (async () => {
        const load = Number(sessionStorage.loads || 0) + 1;
        sessionStorage.loads = load;
        const measure = () => report('inner-' + load, [innerWidth, innerHeight]);
        addEventListener('resize', measure);
        await measure();
        await report('bridge-' + load, await settle(module('App', { cmd: 'getAppVersion' })));
        if (load === 1) window.open('/away.html', '_blank', 'width=300,height=200');
      })();
    </script>)")},
         {"/away.html", with_other_origin(R"(<script>
      opener.location = 'OTHER/elsewhere.html';
      setTimeout(() => window.close(), 500);
    </script>)")}});
  start(environment());
  const auto window = main_window();
  ASSERT_TRUE(window);
  const auto first = wait_for_report(*server_, "bridge-1", 30s);
  ASSERT_TRUE(first.contains("bridge-1")) << program_->standard_error();
  EXPECT_EQ(first.at("bridge-1"), R"({"ok":"1.0.1"})");
  EXPECT_EQ(first.at("inner-1"),
            "[" + std::to_string(window->width) + "," + std::to_string(window->height) + "]");

  // The strip comes with the commit; the page may be measured before the
  // window has laid it out again.
  const auto measured = [&](const LoopbackServer& server, const std::string& name,
                            const std::function<bool(int)>& done) {
    std::string last;
    for (int i = 0; i < 200; ++i) {
      const auto reports = page_reports(server);
      if (reports.contains(name)) {
        last = reports.at(name);
        if (done(nlohmann::json::parse(last).at(1).get<int>())) break;
      }
      std::this_thread::sleep_for(100ms);
    }
    return last;
  };
  const std::string elsewhere =
      measured(remote, "inner", [&](int height) { return height < window->height; });
  ASSERT_FALSE(elsewhere.empty()) << program_->standard_error();
  const auto size = nlohmann::json::parse(elsewhere);
  const int strip = window->height - size.at(1).get<int>();
  EXPECT_EQ(size.at(0).get<int>(), window->width);
  EXPECT_GT(strip, 16) << "no strip above the other site's page";
  EXPECT_LT(strip, 80);

  // Its button, at the strip's far end, brings the service back.
  ASSERT_TRUE(display_.click(window->id, window->width - 30, strip / 2));
  const auto back = wait_for_report(*server_, "bridge-2", 30s);
  ASSERT_TRUE(back.contains("bridge-2")) << program_->standard_error();
  EXPECT_EQ(back.at("bridge-2"), R"({"ok":"1.0.1"})");
  EXPECT_EQ(measured(*server_, "inner-2", [&](int height) { return height == window->height; }),
            first.at("inner-1"));
}

// print() from a frame of another origin shows nothing, however often; the
// service's own prints are paced, the pause doubling after each dialog.
TEST_F(ServiceActionsTest, OnlyTheServicePrintsAndItsPrintsArePaced) {
  LoopbackServer remote(kOtherPort, handler({{"/printing.html", R"(<script>
      (async () => {
        for (let i = 0; i < 25; i++) {
          print();
          await new Promise((resolve) => setTimeout(resolve, 200));
        }
        parent.postMessage('frame-done', '*');
      })();
    </script>)"}}));
  ASSERT_TRUE(remote.listening());
  serve({{"/", std::string(kPageHarness) + with_other_origin(R"(
    <iframe src="OTHER/printing.html"></iframe>
    <script>
      addEventListener('message', async (e) => {
        if (e.data !== 'frame-done') return;
        await report('frame-done', true);
        // Each call returns once its dialog has closed, or at once when
        // refused; the waits are from that moment.
        for (const wait of [0, 0, 2800, 0, 4800]) {
          await sleep(wait);
          print();
        }
        await finish();
      });
    </script>)")}});
  start(environment());
  ASSERT_TRUE(main_window());
  int dialogs_before = 0, dialogs_after = 0;
  bool frame_done = false;
  const auto deadline = std::chrono::steady_clock::now() + 90s;
  while (!server_->wait_for("/done", 0s) && std::chrono::steady_clock::now() < deadline) {
    if (const auto dialog = display_.wait_for_window("Print", 1s)) {
      // The frame's report is in before the service's first print.
      frame_done = frame_done || page_reports(*server_).contains("frame-done");
      ++(frame_done ? dialogs_after : dialogs_before);
      ASSERT_TRUE(display_.request_close(dialog->id));
      ASSERT_TRUE(display_.wait_until_gone("Print", 10s));
    }
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(server_->wait_for("/done", 0s))
      << "dialogs " << dialogs_before << "/" << dialogs_after << ", frame done " << frame_done
      << "\n"
      << program_->standard_error();
  EXPECT_EQ(dialogs_before, 0);
  // Shown, then 2 s of pause from its close. At once: refused. 2.8 s later:
  // shown, then 4 s. At once: refused. 4.8 s later: shown.
  EXPECT_EQ(dialogs_after, 3);
}

}  // namespace
}  // namespace qelvo::testing
