// What the injected scripts change in a page: links, drag regions, dialogs
// and notifications.
#include <gtest/gtest.h>

#include "support/page_harness.h"
#include "support/program_fixture.h"

namespace qelvo::testing {
namespace {

using PageScriptsTest = ProgramFixture;

// Must stay the same as the text of this name in the page rules tests; each file has its own copy
// in an unnamed namespace.
const std::string kAllowlistDocs = "(https://chat.qelvo.com/docs/desktop/allowlist)";

// A chain of four pages, each leading to the next. The last step is the plain link itself: if its
// click were held back, /navigated would never load and finish() would not be called. The first
// click lands on a span inside the link, so the link has to be found from a child element.
TEST_F(PageScriptsTest, NewTabLinksOpenOutsideAndOtherLinksAreLeftToTheBrowser) {
  const auto env = recording_opener();
  // The pauses of 500 ms give a wrongly followed link time to change the page before its path is
  // reported.
  const auto reports =
      run_pages({{"/", std::string(kPageHarness) + R"(
          <a href="https://example.test/one?q=1" target="_blank"><span id="inside">one</span></a>
          <a id="ftp" href="ftp://example.test/f" target="_blank">ftp</a>
          <script>
            window.addEventListener('load', async () => {
              document.getElementById('inside').click();
              document.getElementById('ftp').click();
              await sleep(500);
              await report('after-clicks', location.pathname);
              location.href = '/base';
            });
          </script>)"},
                 {"/base", std::string(kPageHarness) + R"(
          <head><base target="_blank"></head>
          <a id="mail" href="mailto:someone@example.test">mail</a>
          <script>
            window.addEventListener('load', async () => {
              document.getElementById('mail').click();
              await sleep(500);
              await report('after-base-click', location.pathname);
              location.href = '/plain';
            });
          </script>)"},
                 {"/plain", std::string(kPageHarness) + R"(
          <a id="plain" href="/navigated">plain</a>
          <script>
            window.addEventListener('load', () => document.getElementById('plain').click());
          </script>)"},
                 {"/navigated", std::string(kPageHarness) + "<script>finish();</script>"}},
                env);
  // The page is still at its own path, so the clicks did not navigate it. at() throws if the
  // report is missing, which ends the test here.
  EXPECT_EQ(reports.at("after-clicks"), R"("/")");
  EXPECT_EQ(reports.at("after-base-click"), R"("/base")");
  // Two lines for three clicks: the ftp link is not handed to the opener. The mail link has no
  // target of its own and gets there through the base element.
  EXPECT_EQ(opened(2), "https://example.test/one?q=1\nmailto:someone@example.test\n");
}

// Four presses are sent but two refusals are expected, so the other two must send nothing. The
// extra 300 ms leave time for a surplus refusal to show up.
TEST_F(PageScriptsTest, DragRegionsDialogsAndNotificationsGoThroughTheBridge) {
  const auto reports = run_pages({{"/", std::string(kPageHarness) + R"(
      <div id="drag" data-qelvo-drag-region>drag <span id="child">child</span></div>
      <script>
        const rejections = [];
        window.addEventListener('unhandledrejection', (e) => rejections.push(String(e.reason)));
        window.addEventListener('load', async () => {
          const press = (element, detail) => element.dispatchEvent(
              new MouseEvent('mousedown', { bubbles: true, cancelable: true, button: 0, detail }));
          const drag = document.getElementById('drag');
          press(drag, 1);
          press(drag, 2);
          press(drag, 3);
          press(document.getElementById('child'), 1);
          await waitFor(() => rejections.length >= 2);
          await sleep(300);
          await report('drag', rejections.slice().sort());

          const answer = window.confirm('Sure?');
          await report('confirm-is-promise', answer instanceof Promise);
          await report('confirm', await settle(answer));
          await report('alert', window.alert('Hi') === undefined);

          await waitFor(() => Notification.permission !== 'default');
          await report('permission', Notification.permission);
          let thrown = null;
          try { Notification.permission = 'granted'; } catch (e) { thrown = e.message; }
          await report('permission-write', thrown);
          await report('request', await settle(Notification.requestPermission()));
          await finish();
        });
      </script>)"}});
  // The page sorts the refusals, so the order in which they arrive does not matter; "maximize"
  // comes before "startDragging".
  EXPECT_EQ(reports.at("drag"),
            "[\"'window > maximize and window > unmaximize' not in the allowlist " +
                kAllowlistDocs + "\",\"'window > startDragging' not in the allowlist " +
                kAllowlistDocs + "\"]");
  EXPECT_EQ(reports.at("confirm-is-promise"), "true");
  // A module that is switched off as a whole gives this error, not the allowlist text with the
  // name of the call.
  EXPECT_EQ(
      reports.at("confirm"),
      R"({"err":"The `Dialog` module is not enabled. You must enable one of its APIs in the allowlist."})");
  // Compared inside the page, because undefined has no JSON form.
  EXPECT_EQ(reports.at("alert"), "true");
  // The permission reads 'default' at first, so the page waits for it to change before reporting.
  EXPECT_EQ(reports.at("permission"), R"("denied")");
  // Would be null if the assignment had not thrown.
  EXPECT_EQ(reports.at("permission-write"), R"("Readonly property")");
  // A denial is a normal result here: the promise resolves with 'denied' and does not reject.
  EXPECT_EQ(reports.at("request"), R"({"ok":"denied"})");
}

}  // namespace
}  // namespace qelvo::testing
