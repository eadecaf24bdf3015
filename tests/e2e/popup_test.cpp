// Windows that the page opens for itself.
#include <gtest/gtest.h>

#include <atomic>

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
  EXPECT_EQ(popup->width, GetParam().width);
  EXPECT_EQ(popup->height, GetParam().height);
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

}  // namespace
}  // namespace qelvo::testing
