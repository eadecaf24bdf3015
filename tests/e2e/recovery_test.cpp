// The Linux edition when the engine's web content process dies under the
// page, as it does after a crash or when the system runs short of memory: the
// process is killed from outside, and the window loads the service again with
// its bridge, drops the dead page's close veto at once, and after three deaths
// within a minute shows a page of its own whose Reload brings the service back;
// that page comes back when its own process dies.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/own_page_button.h"
#include "support/page_harness.h"
#include "support/process_tree.h"
#include "support/program_fixture.h"

namespace qelvo::testing {
namespace {

using namespace std::chrono_literals;

class RecoveryTest : public ProgramFixture {
 protected:
  void TearDown() override {
    release_reloads();
    ProgramFixture::TearDown();
  }

  // Serves the service: load n of "/" reports "ready-n" with the bridge's
  // answer to greet. The first load also listens to close requests for its
  // window, which keeps the window open, and says so with "close-heard".
  // With `hold_reloads`, every later load is answered only once the test
  // releases it.
  void serve_service(bool hold_reloads) {
    server_ = std::make_unique<LoopbackServer>(
        QELVO_E2E_PORT, [this, hold_reloads](const HttpRequest& request) {
          if (request.path() != "/") return HttpResponse{200, "text/plain", "ok"};
          const int load = ++loads_;
          if (load > 1 && hold_reloads) {
            std::unique_lock lock(mutex_);
            reload_asked_ = true;
            changed_.notify_all();
            changed_.wait_for(lock, 60s, [this] { return released_; });
          }
          return HttpResponse{200, "text/html; charset=utf-8", service_page(load)};
        });
    ASSERT_TRUE(server_->listening()) << "port " << QELVO_E2E_PORT << " is taken";
  }

  static std::string service_page(int load) {
    const std::string guard = load == 1 ? R"(
        const handler = window.__QELVO__.transformCallback(async () => {
          await report('close-heard', load);
        }, false);
        await module('Event', { cmd: 'listen', event: 'qelvo://close-requested',
                                windowLabel: 'main', handler });)"
                                        : "";
    return std::string(kPageHarness) + "<script>const load = " + std::to_string(load) + R"(;
      window.addEventListener('load', async () => {)" +
           guard + R"(
        await report('ready-' + load, await settle(invoke('greet', { name: 'load ' + load })));
      });
    </script>)";
  }

  static std::string greeting(int load) {
    return R"({"ok":"Hello, load )" + std::to_string(load) + R"(! You've been greeted from C++!"})";
  }

  // The report "ready-<load>", or empty when it did not come.
  std::string ready(int load) {
    const std::string name = "ready-" + std::to_string(load);
    auto reports = wait_for_report(*server_, name, 30s);
    return reports.count(name) ? reports[name] : "";
  }

  // SIGKILL to every web content process of the program.
  size_t kill_web_content() {
    const auto processes = descendants_running(program_->pid(), "WebKitWebProcess");
    for (pid_t pid : processes) kill(pid, SIGKILL);
    return processes.size();
  }

  // The web process of the stopped page's own view once it is not `dead`,
  // or 0. While the page is up nothing loads the service's view behind it,
  // so the page's is the program's only web process.
  pid_t stopped_page_process(pid_t dead = 0) {
    for (int tries = 0; tries < 100; ++tries) {
      const auto processes = descendants_running(program_->pid(), "WebKitWebProcess");
      if (processes.size() == 1 && processes[0] != dead) return processes[0];
      std::this_thread::sleep_for(100ms);
    }
    return 0;
  }

  // Makes the window `shrink` pixels smaller each way, which draws it afresh
  // (nothing of a dead page's picture is left), and gives the stopped page's
  // button once the page shows it and its words (their colour in
  // program_page.html) at that size.
  std::optional<Screenshot::Box> stopped_page_redrawn(const WindowGeometry& window, int shrink) {
    const int width = window.width - shrink;
    display_.resize(window.id, width, window.height - shrink);
    for (int tries = 0; tries < 100; ++tries) {
      const auto shot = display_.capture(window.id);
      if (shot && shot->width == width && shot->find(0x1d, 0x21, 0x29, 500)) {
        if (const auto button = find_own_page_button(*shot)) return button;
      }
      std::this_thread::sleep_for(200ms);
    }
    return std::nullopt;
  }

  bool wait_for_reload_asked() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 30s, [this] { return reload_asked_; });
  }

  void release_reloads() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

  std::atomic<int> loads_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool reload_asked_ = false;
  bool released_ = false;
};

// A popup shares the web process of the page that opened it. When that
// process dies, the popup's page is gone for good: the popup closes, and the
// main window loads the service again.
TEST_F(RecoveryTest, APopupWhoseProcessDiedClosesAndTheServiceComesBack) {
  server_ = std::make_unique<LoopbackServer>(QELVO_E2E_PORT, [this](const HttpRequest& request) {
    if (request.path() == "/popup.html") {
      return HttpResponse{200, "text/html; charset=utf-8", "<title>Popup</title>"};
    }
    if (request.path() != "/") return HttpResponse{200, "text/plain", "ok"};
    const int load = ++loads_;
    std::string page = service_page(load);
    if (load == 1) {
      page += "<script>window.open('/popup.html', '_blank', 'width=300,height=200');</script>";
    }
    return HttpResponse{200, "text/html; charset=utf-8", page};
  });
  ASSERT_TRUE(server_->listening());
  start(environment());
  ASSERT_TRUE(main_window());
  ASSERT_EQ(ready(1), greeting(1)) << program_->standard_error();
  ASSERT_TRUE(display_.wait_for_window("Popup", 30s)) << program_->standard_error();

  ASSERT_GE(kill_web_content(), 1u);
  EXPECT_TRUE(display_.wait_until_gone("Popup", 20s)) << "the popup stayed, blank";
  EXPECT_EQ(ready(2), greeting(2)) << program_->standard_error();
  EXPECT_TRUE(program_->running());
}

TEST_F(RecoveryTest, ADeadPageLosesItsCloseVetoAtOnce) {
  serve_service(/*hold_reloads=*/true);
  start(environment());
  const auto window = main_window();
  ASSERT_TRUE(window);
  ASSERT_EQ(ready(1), greeting(1)) << program_->standard_error();
  // The veto holds while the page lives.
  ASSERT_TRUE(display_.request_close(window->id));
  ASSERT_EQ(wait_for_report(*server_, "close-heard", 10s).count("close-heard"), 1u);
  ASSERT_TRUE(program_->running());

  ASSERT_GE(kill_web_content(), 1u);
  // The window loads the service again; until the new page arrives nothing
  // speaks for the window, so the close box closes it.
  ASSERT_TRUE(wait_for_reload_asked()) << program_->standard_error();
  ASSERT_TRUE(display_.request_close(window->id));
  EXPECT_EQ(program_->wait(20s), 0) << program_->standard_error();
}

// Deaths one to three bring the service back twice and then the stopped
// page. Behind that page nothing loads the service's view, which so has no
// process: deaths four to six are the page's own process, and each time the
// page comes back with its words and a Reload that works. None of them loads
// the service; Reload does, and a death after it counts afresh.
TEST_F(RecoveryTest, SixDeathsInARowLoadTheServiceTwiceThenTheStoppedPageOutlivesItsOwnProcess) {
  serve_service(/*hold_reloads=*/false);
  start(environment());
  const auto window = main_window();
  ASSERT_TRUE(window);
  ASSERT_EQ(ready(1), greeting(1)) << program_->standard_error();
  for (int load = 2; load <= 3; ++load) {
    SCOPED_TRACE(load);
    ASSERT_GE(kill_web_content(), 1u);
    ASSERT_EQ(ready(load), greeting(load)) << program_->standard_error();
  }
  ASSERT_GE(kill_web_content(), 1u);
  ASSERT_TRUE(wait_for_own_page_button(display_, *window, 30s, "stopped-page"))
      << "no Reload button in the window\n"
      << program_->standard_error();

  pid_t page = stopped_page_process();
  std::optional<Screenshot::Box> button;
  for (int death = 4; death <= 6; ++death) {
    SCOPED_TRACE(death);
    ASSERT_NE(page, 0) << "no web process of the stopped page's own";
    kill(page, SIGKILL);
    page = stopped_page_process(page);
    ASSERT_NE(page, 0) << "the stopped page was not loaded again";
    button = stopped_page_redrawn(*window, 20 * death);
    ASSERT_TRUE(button) << "the stopped page stayed blank\n" << program_->standard_error();
  }
  EXPECT_EQ(loads_, 3) << "the service was loaded again by itself";

  ASSERT_TRUE(press_own_page_button(display_, *window, *button));
  ASSERT_EQ(ready(4), greeting(4)) << program_->standard_error();
  ASSERT_GE(kill_web_content(), 1u);
  EXPECT_EQ(ready(5), greeting(5)) << "not loaded again after Reload\n"
                                   << program_->standard_error();
  EXPECT_EQ(close_window(*window), 0);
}

}  // namespace
}  // namespace qelvo::testing
