// Windows that the page opens for itself.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <nlohmann/json.hpp>

#include "support/program_fixture.h"

namespace qelvo::testing {
namespace {

using namespace std::chrono_literals;

// Reports what it can see of its opener and of the program's scripts, then
// closes itself once the test has looked at its window.
const std::string kPopupPage = std::string("<title>Popup</title>") + kPageHarness + R"(<script>
  (async () => {
    await report('opener', window.opener ? window.opener.document.title : null);
    await report('size', [innerWidth, innerHeight]);
    await report('ours', [typeof window.__QELVO__, typeof window.__QELVO_INVOKE__,
                          typeof window.ipc]);
    while ((await (await fetch('/may-close')).text()) !== 'yes') await sleep(50);
    await finish();
    window.close();
  })();
</script>)";

struct PopupCase {
  const char* name;
  const char* opening_script;
  int width, height;
  const char* opener_title;  // JSON
};

void PrintTo(const PopupCase& popup, std::ostream* out) {
  *out << popup.name;
}

class PopupTest : public ProgramFixture, public ::testing::WithParamInterface<PopupCase> {
 protected:
  // The opener asks the bridge once its popup is there: the popup's document
  // must not have taken the window's place.
  void serve_with_popup(const std::string& opening_script) {
    auto pages = handler({{"/", "<title>Opener</title>" + std::string(kPageHarness) +
                                    "<body><script>" + opening_script + R"(
      (async () => {
        while ((await (await fetch('/popup-seen')).text()) !== 'yes') await sleep(50);
        await report('bridge', await settle(module('App', { cmd: 'getAppVersion' })));
      })();
    </script></body>)"},
                          {"/popup.html", kPopupPage}});
    server_ =
        std::make_unique<LoopbackServer>(QELVO_E2E_PORT, [this, pages](const HttpRequest& request) {
          if (request.path() == "/may-close") {
            return HttpResponse{200, "text/plain", may_close_ ? "yes" : "no"};
          }
          if (request.path() == "/popup-seen") {
            return HttpResponse{200, "text/plain", popup_seen_ ? "yes" : "no"};
          }
          return pages(request);
        });
    ASSERT_TRUE(server_->listening());
  }

  std::atomic<bool> may_close_{false};
  std::atomic<bool> popup_seen_{false};
};

TEST_P(PopupTest, OpensAPlainWindowThatClosesItselfWhileTheMainWindowStays) {
  serve_with_popup(GetParam().opening_script);
  start(environment());
  const auto popup = display_.wait_for_window("Popup", 30s);
  ASSERT_TRUE(popup) << program_->standard_error();
  // The page gets the size asked for; the strip that names its site is
  // above it.
  EXPECT_EQ(popup->width, GetParam().width);
  EXPECT_GT(popup->height, GetParam().height);
  ASSERT_TRUE(wait_for_report(*server_, "ours", 30s).contains("ours"))
      << program_->standard_error();
  popup_seen_ = true;
  ASSERT_TRUE(wait_for_report(*server_, "bridge", 30s).contains("bridge"))
      << program_->standard_error();
  may_close_ = true;

  ASSERT_TRUE(server_->wait_for("/done", 30s));
  const auto reports = page_reports(*server_);
  EXPECT_EQ(reports.at("bridge"), R"({"ok":"1.0.1"})");
  EXPECT_EQ(reports.at("opener"), GetParam().opener_title);
  EXPECT_EQ(reports.at("size"),
            "[" + std::to_string(GetParam().width) + "," + std::to_string(GetParam().height) + "]");
  // Not the service's window: no bridge, no page scripts, no channel.
  EXPECT_EQ(reports.at("ours"), R"(["undefined","undefined","undefined"])");

  EXPECT_TRUE(display_.wait_until_gone("Popup", 20s));
  EXPECT_TRUE(program_->running());
  const auto main = display_.wait_for_window("QelvoChat", 1s);
  ASSERT_TRUE(main);
  EXPECT_EQ(close_window(*main), 0) << program_->standard_error();
}

INSTANTIATE_TEST_SUITE_P(
    Openers, PopupTest,
    ::testing::Values(PopupCase{"WindowOpen",
                                "window.open('/popup.html', '_blank', 'width=400,height=300');",
                                400, 300, R"("Opener")"},
                      // A form aimed at a new window opens it without an opener, as links do.
                      PopupCase{"FormTargetingANewWindow",
                                "const form = document.createElement('form');"
                                "form.action = '/popup.html'; form.target = '_blank';"
                                "document.body.appendChild(form); form.submit();",
                                800, 600, "null"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PopupTest, ClosingTheMainWindowEndsTheProgramWithItsPopups) {
  serve_with_popup("window.open('/popup.html', '_blank', 'width=400,height=300');");
  start(environment());
  ASSERT_TRUE(display_.wait_for_window("Popup", 30s)) << program_->standard_error();
  const auto main = display_.wait_for_window("QelvoChat", 1s);
  ASSERT_TRUE(main);
  EXPECT_EQ(close_window(*main), 0) << program_->standard_error();
}

// An opener may change any built-in of its popup's first document, and a
// same-origin page that loads there keeps them. The program's channel and its
// secret must stay out of reach all the same, and the popup must not take
// the main window's place.
constexpr uint16_t kOtherOrigin = QELVO_E2E_PORT + 1;

// openHostile(first, then): opens `first` (then navigates it to `then`, if
// given), changes the popup's String.prototype.endsWith and
// Function.prototype.bind at once, and records everything they are handed.
// Answers what the loaded popup has of ours and what leaked.
const std::string kHostileOpener = R"(<script>
  async function openHostile(first, then) {
    const leaked = [];
    const keep = (v) => {
      try { leaked.push(typeof v === 'function' ? 'function ' + v.name : String(v)); } catch (e) {}
    };
    const w = window.open(first, '_blank', 'width=300,height=200');
    try {
      w.String.prototype.endsWith = function (...args) { keep(this); args.forEach(keep); return false; };
      const bind = w.Function.prototype.bind;
      w.Function.prototype.bind = function (...args) {
        keep(this); args.forEach(keep);
        const bound = bind.apply(this, args);
        return function (...a) { a.forEach(keep); return bound.apply(this, a); };
      };
    } catch (e) {
      // The engine gives the popup an origin of its own: nobody reaches it.
      return { loaded: e.name, ours: 'unreachable', secretShaped: [], handed: [] };
    }
    if (then) w.location.href = then;
    const target = then || new URL(first, location.href).href;
    const loaded = () => {
      try { return w.location.href === target && w.document.readyState === 'complete'; }
      catch (e) { return false; }
    };
    for (let i = 0; i < 800 && !loaded(); i++) await new Promise((r) => setTimeout(r, 25));
    const handlers = w.webkit && w.webkit.messageHandlers;
    const result = {
      loaded: loaded(),
      ours: [typeof w.ipc, typeof w.__QELVO__, typeof w.__QELVO_INVOKE__, typeof (handlers && handlers.ipc)],
      secretShaped: leaked.filter((s) => /[0-9a-f]{32}/.test(s)),
      handed: leaked.filter((s) => s.startsWith('function ')),
    };
    w.close();
    return result;
  }
</script>)";

struct HostileOpener {
  const char* name;
  const char* main_body;  // gives `result`, a promise of openHostile's answer
  const char* loaded = "true";
  const char* ours = R"(["undefined","undefined","undefined","undefined"])";
};

void PrintTo(const HostileOpener& row, std::ostream* out) {
  *out << row.name;
}

class HostileOpenerTest : public ProgramFixture,
                          public ::testing::WithParamInterface<HostileOpener> {};

TEST_P(HostileOpenerTest, ThePopupGetsNothingOfOursAndTheServiceKeepsItsBridge) {
  const std::string posts_back = R"(
    <script>openHostile('/target.html').then((r) => (window.opener || parent).postMessage(
        JSON.stringify(r), '*'));</script>)";
  const std::string other = "http://127.0.0.1:" + std::to_string(kOtherOrigin);
  LoopbackServer remote(kOtherOrigin, handler({{"/frame-opener.html", kHostileOpener + posts_back},
                                               {"/target.html", "<title>Target</title>"}}));
  ASSERT_TRUE(remote.listening());
  std::string body = GetParam().main_body;
  for (auto at = body.find("OTHER"); at != std::string::npos; at = body.find("OTHER")) {
    body.replace(at, 5, other);
  }
  const auto reports = run_pages(
      {{"/", std::string(kPageHarness) + kHostileOpener + R"(<script>
          const fromOpener = new Promise((resolve) =>
              window.addEventListener('message', (e) => resolve(JSON.parse(e.data))));
        </script>)" +
                 body + R"(<script>
          (async () => {
            const r = await result;
            await report('loaded', r.loaded);
            await report('ours', r.ours);
            await report('secret-shaped', r.secretShaped);
            await report('handed', r.handed);
            await report('bridge', await settle(module('App', { cmd: 'getAppVersion' })));
            await finish();
          })();
        </script>)"},
       {"/target.html", "<title>Target</title>"},
       {"/popup-opener.html",
        kHostileOpener + posts_back + "<script>setTimeout(() => window.close(), 30000);</script>"},
       {"/sandboxed-opener.html", kHostileOpener + R"(<script>openHostile('about:blank').then((r) =>
            parent.postMessage(JSON.stringify(r), '*'));</script>)"}});
  EXPECT_EQ(reports.at("loaded"), GetParam().loaded);
  EXPECT_EQ(reports.at("ours"), GetParam().ours);
  EXPECT_EQ(reports.at("secret-shaped"), "[]");
  EXPECT_EQ(reports.at("handed"), "[]");
  // The popup never became the window's document: the service's still speaks.
  EXPECT_EQ(reports.at("bridge"), R"({"ok":"1.0.1"})");
}

INSTANTIATE_TEST_SUITE_P(
    Openers, HostileOpenerTest,
    ::testing::Values(
        HostileOpener{"ServicePageOpensItsOwnOrigin",
                      "<script>const result = openHostile('/target.html');</script>"},
        HostileOpener{"ServicePageOpensBlankThenAboutBlank",
                      "<script>const result = openHostile('', 'about:blank?x');</script>"},
        HostileOpener{"CrossOriginFrameOpensItsOwnPage",
                      "<iframe src='OTHER/frame-opener.html'></iframe>"
                      "<script>const result = fromOpener;</script>"},
        HostileOpener{"PageInsideAPopupOpensItsOwnOrigin",
                      "<script>window.open('/popup-opener.html', '_blank', 'width=300,height=200');"
                      "const result = fromOpener;</script>"},
        HostileOpener{"SandboxedFrameOpensAboutBlank",
                      "<iframe sandbox='allow-scripts allow-popups' "
                      "src='/sandboxed-opener.html'></iframe>"
                      "<script>const result = fromOpener;</script>",
                      R"("SecurityError")", R"("unreachable")"}),
    [](const auto& info) { return std::string(info.param.name); });

// At the hosts of the engine's site-specific quirks, the engine puts a user
// agent of its own in place of ours, in every script world of a popup too:
// the mark that tells a popup from the main view is gone there. A sign-in
// popup at such a host must still get nothing of ours, and must not speak
// for the window while the service is out of sight.
constexpr uint16_t kProxyPort = QELVO_E2E_PORT + 2;
constexpr const char* kQuirkHost = "http://accounts.google.com";

class QuirkHostPopupTest : public ProgramFixture {
 protected:
  void serve_with(const LoopbackServer::Handler& pages) {
    server_ = std::make_unique<LoopbackServer>(QELVO_E2E_PORT, pages);
    ASSERT_TRUE(server_->listening());
  }
};

TEST_F(QuirkHostPopupTest, GetsNothingOfOursAndNeverSpeaksForTheWindow) {
  // What the popup can see of ours: our globals, and whether a channel in
  // another script world answers the question window.ipc asks it.
  const std::string popup = std::string(R"(<title>Sign in</title><script>
    const probe = () => JSON.stringify({
      agent: navigator.userAgent,
      ours: [typeof window.ipc, typeof window.__QELVO__, typeof window.__QELVO_INVOKE__],
      channel: !document.dispatchEvent(new CustomEvent('qelvo-channel-ask', { cancelable: true })),
    });
    opener.postMessage(probe(), '*');
    // Reloaded while the service is out of sight: a document of its own
    // says who it is then, if our channel runs here.
    if (!sessionStorage.reloaded) {
      addEventListener('message', (e) => {
        if (e.data === 'reload') { sessionStorage.reloaded = '1'; location.reload(); }
      });
    }
  </script>)");
  LoopbackServer proxy(kProxyPort, [popup](const HttpRequest& request) {
    if (request.path() == std::string(kQuirkHost) + "/p")
      return HttpResponse{200, "text/html", popup};
    return HttpResponse{404, "text/plain", ""};
  });
  ASSERT_TRUE(proxy.listening());
  const auto pages = handler({{"/", std::string(kPageHarness) + R"(<script>
    let heard = [];
    addEventListener('message', (e) => heard.push(JSON.parse(e.data)));
    (async () => {
      if (sessionStorage.back) {
        await report('back', await settle(module('App', { cmd: 'getAppVersion' })));
        return finish();
      }
      sessionStorage.back = '1';
      const w = window.open(')" + std::string(kQuirkHost) +
                                        R"(/p', '_blank', 'width=300,height=200');
      await waitFor(() => heard.length === 1);
      await report('first', heard[0]);
      await report('bridge', await settle(module('App', { cmd: 'getAppVersion' })));
      // The service goes away: the window shows its own page in its place,
      // and the popup comes back as a new document meanwhile.
      await fetch('/go-down');
      await sleep(1000);
      w.postMessage('reload', '*');
      location.reload();
    })();
  </script>)"}});
  serve_with(pages);
  auto env = environment();
  env["http_proxy"] = "http://127.0.0.1:" + std::to_string(kProxyPort);
  env["no_proxy"] = "127.0.0.1,localhost";
  start(env);
  const auto first = wait_for_report(*server_, "first", 30s);
  ASSERT_TRUE(first.contains("first")) << program_->standard_error();
  const auto seen = nlohmann::json::parse(first.at("first"));
  ASSERT_EQ(seen.at("agent").get<std::string>().find("QelvoChat-Popup"), std::string::npos)
      << "the engine no longer replaces the agent at this host; pick another: " << seen;
  EXPECT_EQ(seen.at("ours"), nlohmann::json::parse(R"(["undefined","undefined","undefined"])"));
  EXPECT_EQ(seen.at("channel"), false);
  ASSERT_TRUE(wait_for_report(*server_, "bridge", 10s).contains("bridge"));
  EXPECT_EQ(page_reports(*server_).at("bridge"), R"({"ok":"1.0.1"})");
  ASSERT_TRUE(server_->wait_for("/go-down", 10s));
  server_.reset();
  // The popup's second document, while ours is out of sight.
  for (int i = 0; i < 100 && proxy.requests().size() < 2; ++i) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(proxy.requests().size(), 2u);
  std::this_thread::sleep_for(1s);
  serve_with(pages);
  // The unreachable page tries again by itself; the service is back.
  ASSERT_TRUE(server_->wait_for("/done", 60s)) << program_->standard_error();
  EXPECT_EQ(page_reports(*server_).at("back"), R"({"ok":"1.0.1"})");
}

}  // namespace
}  // namespace qelvo::testing
