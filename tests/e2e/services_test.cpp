// The built-in services and page events as a page uses them.
#include <gtest/gtest.h>

#include <thread>

#include "support/page_harness.h"
#include "support/program_fixture.h"

namespace qelvo::testing {
namespace {

using namespace std::chrono_literals;

using ServicesTest = ProgramFixture;

// One page puts its questions in order, each awaited before the next, and sends every result back
// under a name of its own. The results come back as JSON text and are compared as strings, so
// member order and quotes count.
TEST_F(ServicesTest, AppWindowAndShellAnswers) {
  // These variables make the opener write down each address instead of showing it; opened() reads
  // that record at the end.
  const auto env = recording_opener();
  // settle turns a refusal into {"err":...} as it turns an answer into {"ok":...}, so a refused
  // call does not stop the script before finish().
  const auto reports = run_pages({{"/", std::string(kPageHarness) + R"(<script>
        const query = (type, label = null) =>
            settle(module('Window', { cmd: 'manage', data: { label, cmd: { type } } }));
        window.addEventListener('load', async () => {
          await report('version', await settle(module('App', { cmd: 'getAppVersion' })));
          await report('name', await settle(module('App', { cmd: 'getAppName' })));
          const shell = await settle(module('App', { cmd: 'getShellVersion' }));
          await report('shell-version', /^\d+\.\d+\.\d+$/.test(shell.ok));
          for (const type of ['innerSize', 'scaleFactor', 'title', 'isDecorated', 'isResizable',
                              'isMaximized', 'isMinimized', 'isVisible', 'isClosable']) {
            await report(type, await query(type));
          }
          const monitors = await query('availableMonitors');
          await report('monitor-members', monitors.ok.length > 0 && Object.keys(monitors.ok[0]));
          const theme = await query('theme');
          await report('theme', theme.ok === 'light' || theme.ok === 'dark');
          await report('other-window', await query('title', 'other'));
          await report('refused-query', await settle(
              module('Window', { cmd: 'manage', data: { cmd: { type: 'setTitle', payload: 'x' } } })));
          await report('open', await settle(module('Shell', { cmd: 'open', path: 'https://example.test/a b' })));
          await report('edge', await settle(module('Shell', { cmd: 'open', path: 'nope', with: 'edge' })));
          await report('ftp', await settle(module('Shell', { cmd: 'open', path: 'ftp://example.test/' })));
          await report('argument', await settle(module('Shell', { cmd: 'open', path: 'https://x.test/ --new-window; touch /tmp/qelvo-pwned' })));
          await finish();
        });
      </script>)"}},
                                 env);
  EXPECT_EQ(reports.at("version"), R"({"ok":"1.0.1"})");
  EXPECT_EQ(reports.at("name"), R"({"ok":"QelvoChat Win7"})");
  // The page checks the three-number form itself and reports a bare boolean, so the test does not
  // depend on the engine version installed. A failed call has no ok member and would report false.
  EXPECT_EQ(reports.at("shell-version"), "true");
  EXPECT_EQ(reports.at("innerSize"), R"({"ok":{"width":1280,"height":800}})");
  EXPECT_EQ(reports.at("scaleFactor"), R"({"ok":1})");
  EXPECT_EQ(reports.at("title"), R"({"ok":"QelvoChat"})");
  EXPECT_EQ(reports.at("isDecorated"), R"({"ok":true})");
  EXPECT_EQ(reports.at("isResizable"), R"({"ok":true})");
  EXPECT_EQ(reports.at("isMaximized"), R"({"ok":false})");
  EXPECT_EQ(reports.at("isMinimized"), R"({"ok":false})");
  EXPECT_EQ(reports.at("isVisible"), R"({"ok":true})");
  EXPECT_EQ(reports.at("isClosable"), R"({"ok":true})");
  // Just the member names of the first monitor, in order, since the values belong to the display.
  // An empty list would report false here.
  EXPECT_EQ(reports.at("monitor-members"), R"(["name","size","position","scaleFactor"])");
  EXPECT_EQ(reports.at("theme"), "true");
  // The other queries send a null label and are answered for the main window; a label that no
  // window bears is an error, not a fallback to the caller.
  EXPECT_EQ(reports.at("other-window"),
            R"({"err":"webview not found: invalid label or it was closed"})");
  // Escaped quotes instead of a raw string: the text has a closing bracket right before a quote,
  // which would end R"(...)" early.
  EXPECT_EQ(reports.at("refused-query"),
            "{\"err\":\"'window > setTitle' not in the allowlist "
            "(https://chat.qelvo.com/docs/desktop/allowlist)\"}");
  EXPECT_EQ(reports.at("open"), R"({"ok":null})");
  // The path 'nope' would fail the address pattern too, yet the answer speaks of the program name,
  // so the name is judged first.
  EXPECT_EQ(reports.at("edge"), R"({"err":"unknown program name: edge"})");
  // The doubled backslashes are JSON's own escapes inside a raw string: the message itself has \w.
  // No alternative in the pattern begins with ftp.
  EXPECT_EQ(
      reports.at("ftp"),
      R"({"err":"shell error: failed to open: Scoped command argument at position 0 was found, )"
      R"(but failed regex validation ^((mailto:\\w+)|(tel:\\w+)|(https?://\\w+)).+"})");
  EXPECT_EQ(reports.at("argument"), R"({"ok":null})");
  // Each address reached the opener as one argument, exactly as sent.
  EXPECT_EQ(opened(2),
            "https://example.test/a b\nhttps://x.test/ --new-window; touch /tmp/qelvo-pwned\n");
}

// One listener and three emits, of which just the first may be heard: the second is addressed to
// another window and the third follows unlisten. The pause before the report gives a wrongly
// delivered event time to show up in the list.
TEST_F(ServicesTest, EventsRoundTripBetweenPageAndNativeSide) {
  const auto reports = run_pages({{"/", std::string(kPageHarness) + R"(<script>
    window.addEventListener('load', async () => {
      const heard = [];
      const handler = window.__QELVO__.transformCallback((e) => heard.push(e), false);
      const id = await module('Event', { cmd: 'listen', event: 'ping', windowLabel: null, handler });
      await module('Event', { cmd: 'emit', event: 'ping', payload: { b: 1, a: 2 } });
      await module('Event', { cmd: 'emit', event: 'ping', windowLabel: 'nobody', payload: 3 });
      await module('Event', { cmd: 'unlisten', event: 'ping', eventId: id });
      await module('Event', { cmd: 'emit', event: 'ping', payload: 4 });
      await sleep(300);
      await report('heard', heard.map(({ event, windowLabel, payload, id: got }) =>
          ({ event, windowLabel, payload, same: got === id })));
      await report('bad-name', await settle(module('Event', { cmd: 'listen', event: 'my event', handler })));
      await report('empty-name', typeof (await settle(module('Event', { cmd: 'listen', event: '', handler }))).ok);
      await finish();
    });
  </script>)"}});
  // Payloads 3 and 4 are absent. Member b still comes before a, so the payload kept its order on
  // the way through the native side, and the event carries the id that listen returned.
  EXPECT_EQ(reports.at("heard"),
            R"([{"event":"ping","windowLabel":"main","payload":{"b":1,"a":2},"same":true}])");
  // The space in 'my event' is what breaks the rule.
  EXPECT_EQ(
      reports.at("bad-name"),
      R"({"err":"Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`."})");
  // An empty name passes, as it has no forbidden character, and listen answers with a numeric id.
  // A refusal would report "undefined".
  EXPECT_EQ(reports.at("empty-name"), R"("number")");
}

TEST_F(ServicesTest, ResizingTheWindowReachesAListeningPage) {
  // 'listening' is reported after listen has been answered, so a resize made after that report
  // cannot come too early for the handler.
  serve({{"/", std::string(kPageHarness) + R"(<script>
    window.addEventListener('load', async () => {
      const handler = window.__QELVO__.transformCallback((e) => report('resize', e.payload), false);
      await module('Event', { cmd: 'listen', event: 'qelvo://resize', windowLabel: 'main', handler });
      await report('listening', true);
    });
  </script>)"}});
  // A size other than the 1280 by 800 the window starts with, so that there is a change to report.
  const auto window = start_and_resize_once_listening(1000, 700);
  ASSERT_TRUE(window) << program_->standard_error();
  // Indexing gives an empty string when no report came, so the comparison fails with a readable
  // message where at() would throw.
  EXPECT_EQ(page_reports(*server_)["resize"], R"({"width":1000,"height":700})");
}

// With a listener in place, a close request becomes an event for the page and the window stays.
// The page's own window.close() then closes it and ends the program.
TEST_F(ServicesTest, ListeningToCloseRequestsKeepsTheWindowUntilThePageClosesIt) {
  serve({{"/", std::string(kPageHarness) + R"(<script>
    window.addEventListener('load', async () => {
      const handler = window.__QELVO__.transformCallback(async () => {
        await report('close-requested', true);
        await sleep(1000);  // the window must still be open now
        await report('still-open', true);
        window.close();
      }, false);
      await module('Event', { cmd: 'listen', event: 'qelvo://close-requested', windowLabel: 'main', handler });
      await report('listening', true);
    });
  </script>)"}});
  start(environment());
  const auto window = main_window();
  ASSERT_TRUE(window);
  // The first report is 'listening'; a close request sent before it could find no listener and end
  // the program at once.
  ASSERT_TRUE(server_->wait_for("/report", 30s));
  ASSERT_TRUE(display_.request_close(window->id));
  EXPECT_EQ(program_->wait(30s), 0) << program_->standard_error();
  const auto reports = page_reports(*server_);
  EXPECT_EQ(reports.count("close-requested"), 1u);
  // Sent a second after the request, so it arrives only if the page outlived the request by that
  // long.
  EXPECT_EQ(reports.count("still-open"), 1u);
}

// The first document's handler does nothing, so if its listener outlived the document, the close
// request would be held with nobody to act on it.
TEST_F(ServicesTest, ANewDocumentDropsTheOldDocumentsCloseListener) {
  serve({{"/", std::string(kPageHarness) + R"(<script>
      window.addEventListener('load', async () => {
        const handler = window.__QELVO__.transformCallback(() => {}, false);
        await module('Event', { cmd: 'listen', event: 'qelvo://close-requested', windowLabel: 'main', handler });
        location.href = '/second';
      });
    </script>)"},
         // The program hears of the commit after the page's own requests can
         // reach the server: one answer from the bridge says it has.
         {"/second", std::string(kPageHarness) + R"(<script>
           module('App', { cmd: 'getAppVersion' }).then(() => report('second', true));
         </script>)"}});
  start(environment());
  const auto window = main_window();
  ASSERT_TRUE(window);
  // The first document sends no report, so this one can come only from the second.
  ASSERT_TRUE(server_->wait_for("/report", 30s));
  EXPECT_EQ(close_window(*window), 0) << program_->standard_error();
}

}  // namespace
}  // namespace qelvo::testing
