// Which document the bridge is talking to: a page is judged by the document
// that is really shown, and each document keeps its own listeners.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <thread>

#include "support/page_harness.h"
#include "support/program_fixture.h"

namespace qelvo::testing {
namespace {

using namespace std::chrono_literals;

constexpr uint16_t kRemotePort = QELVO_E2E_PORT + 1;

std::string service_address(const std::string& path) {
  return "http://127.0.0.1:" + std::to_string(QELVO_E2E_PORT) + path;
}
std::string remote_address(const std::string& path) {
  return "http://127.0.0.1:" + std::to_string(kRemotePort) + path;
}

using DocumentsTest = ProgramFixture;

TEST_F(DocumentsTest, ARemotePageRedirectedToTheServiceIsNeverAnsweredAsTheService) {
  // The remote page keeps asking while its own navigation is redirected to
  // the service, whose answer is slow: the web view's address is the
  // service's long before the service's document replaces the remote one.
  // Loads of a document being replaced are cancelled; beacons still go out.
  const std::string remote_page = std::string(kPageHarness) + R"(<script>
    const tally = { sent: 0, sentWhileLeaving: 0, answered: 0, refusals: {} };
    let leaving = false;
    const ask = (promise) => promise.then(
        () => { tally.answered++; },
        (e) => { tally.refusals[String(e)] = (tally.refusals[String(e)] || 0) + 1; });
    setInterval(() => {
      tally.sent += 2;
      if (leaving) tally.sentWhileLeaving += 2;
      ask(invoke('greet', { name: 'remote' }));
      ask(module('Shell', { cmd: 'open', path: 'https://attacker.example/' + tally.sent }));
    }, 5);
    setInterval(() => navigator.sendBeacon(
        '/report?name=tally&value=' + encodeURIComponent(JSON.stringify(tally))), 50);
    setTimeout(() => { leaving = true; location.href = '/redirect'; }, 300);
  </script>)";
  LoopbackServer remote(kRemotePort, [&](const HttpRequest& request) {
    if (request.path() == "/remote") return HttpResponse{200, "text/html", remote_page};
    if (request.path() == "/redirect") {
      return HttpResponse{302, "text/plain", "", {{"Location", service_address("/slow")}}};
    }
    return HttpResponse{200, "text/plain", "ok"};
  });
  ASSERT_TRUE(remote.listening());

  const std::string slow_page = std::string(kPageHarness) + R"(<script>
    (async () => {
      await report('service-greet', await settle(invoke('greet', { name: 'service' })));
      await finish();
    })();
  </script>)";
  const auto pages =
      handler({{"/", "<script>location.href = '" + remote_address("/remote") + "';</script>"},
               {"/slow", slow_page}});
  server_ = std::make_unique<LoopbackServer>(QELVO_E2E_PORT, [&](const HttpRequest& request) {
    if (request.path() == "/slow") std::this_thread::sleep_for(2500ms);
    return pages(request);
  });
  ASSERT_TRUE(server_->listening());
  auto env = environment();
  for (const auto& [name, value] : recording_opener()) env[name] = value;
  start(env);

  ASSERT_TRUE(server_->wait_for("/done", 60s)) << program_->standard_error();
  const auto reports = page_reports(*server_);
  EXPECT_EQ(reports.at("service-greet"),
            R"({"ok":"Hello, service! You've been greeted from C++!"})");

  const auto tally = nlohmann::json::parse(page_reports(remote).at("tally"));
  SCOPED_TRACE(tally.dump());
  const std::string refusal = "Scope not defined for window `main` and URL `" +
                              remote_address("/remote") +
                              "`. See https://chat.qelvo.com/docs/desktop/bridge#remote-access and "
                              "https://chat.qelvo.com/docs/desktop/bridge#changing-remote-access";
  EXPECT_EQ(tally["answered"], 0);
  ASSERT_EQ(tally["refusals"].size(), 1u);
  EXPECT_TRUE(tally["refusals"].contains(refusal));
  // The page really asked while its address was already the service's.
  EXPECT_GT(tally["sentWhileLeaving"].get<int>(), 100);
  const std::string opened_addresses = opened();
  EXPECT_EQ(std::count(opened_addresses.begin(), opened_addresses.end(), '\n'), 0)
      << "addresses opened for the remote page";
}

// The page listens to close requests for its window, and tells.
const std::string kGuardingPage = std::string(kPageHarness) + R"(<script>
  const guard = async () => {
    const handler = window.__QELVO__.transformCallback(async () => {
      await report('close-heard', location.pathname);
    }, false);
    await module('Event', { cmd: 'listen', event: 'qelvo://close-requested', windowLabel: 'main',
                            handler });
  };
</script>)";

TEST_F(DocumentsTest, APageBackFromTheBackForwardCacheKeepsItsCloseVeto) {
  serve({{"/", kGuardingPage + R"(<script>
            window.addEventListener('pageshow', async (e) => {
              if (e.persisted) { await report('restored', true); return; }
              await guard();
              location.href = '/second';
            });
          </script>)"},
         {"/second", std::string(kPageHarness) + R"(<script>
            window.addEventListener('load', () => setTimeout(() => history.back(), 200));
          </script>)"}});
  start(environment());
  const auto window = main_window();
  ASSERT_TRUE(window);
  ASSERT_TRUE(server_->wait_for("/report", 30s));
  ASSERT_EQ(page_reports(*server_).count("restored"), 1u)
      << "the page was not kept in the back-forward cache";

  // The restored page decides: it hears the request, and the window stays.
  ASSERT_TRUE(display_.request_close(window->id));
  wait_for_report(*server_, "close-heard", 10000ms);
  EXPECT_EQ(page_reports(*server_)["close-heard"], R"("/")");
  EXPECT_EQ(program_->wait(500ms), std::nullopt) << "the window closed";
}

// A failed load of the service shows the unreachable page; the guarding page
// stays alive behind it but no longer speaks for the window. (A failed load
// of another site leaves the guarding page shown, and its veto with it.)
TEST_F(DocumentsTest, AFailedLoadAfterAGuardingPageLeavesTheCloseBoxWorking) {
  serve({{"/", kGuardingPage + R"(<script>
            guard().then(() => report('guarding', true)).then(async () => {
              // Once the service has gone away, the next load of it fails.
              for (;;) {
                try { await fetch('/ping'); } catch (e) { location.href = '/next'; return; }
                await sleep(50);
              }
            });
          </script>)"}});
  start(environment());
  const auto window = main_window();
  ASSERT_TRUE(window);
  ASSERT_TRUE(server_->wait_for("/report", 30s));
  server_.reset();
  // The page takes a moment to replace the guarding page; until then the
  // guard holds, so ask until the window goes.
  std::optional<int> status;
  for (int attempt = 0; attempt < 40 && !status; ++attempt) {
    display_.request_close(window->id);
    status = program_->wait(500ms);
  }
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace qelvo::testing
