// The page bridge as a page sees it, in the real program and engine.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fstream>

#include "support/page_harness.h"
#include "support/program_fixture.h"

namespace qelvo::testing {
namespace {

using namespace std::chrono_literals;

// A second loopback origin: pages there are remote to the program.
constexpr uint16_t kRemotePort = QELVO_E2E_PORT + 1;

// Starts with a space because it is appended directly after the full stop of the refusal.
const std::string kReference =
    " See https://chat.qelvo.com/docs/desktop/bridge#remote-access and "
    "https://chat.qelvo.com/docs/desktop/bridge#changing-remote-access";

using BridgeTest = ProgramFixture;

// One page runs all the steps in turn and reports each result under a name; the checks after the
// run look the results up by that name.
TEST_F(BridgeTest, InvokeSettlesWithRepliesAndTheProtocolsFailures) {
  // The error case posts its text straight to window.ipc, since invoke would create proper numeric
  // ids itself. The warning case uses ids 4242 and 4243, which nobody registered. The console
  // functions are replaced before each of these steps so that the messages can be collected. The
  // inherited toJSON is deleted as soon as invoke returns, so the message must be turned into text
  // during the call, and the later reports are not affected by it.
  const auto reports = run_pages({{"/", std::string(kPageHarness) + R"(<script>
    (async () => {
      const args = { name: 'World' };
      await report('greet', await settle(invoke('greet', args)));
      await report('args-cmd', args.cmd);
      await report('not-found', await settle(invoke('Greet', { name: 'x' })));
      await report('invalid-type', await settle(invoke(42)));

      const errors = [];
      console.error = (m) => errors.push(String(m));
      window.ipc.postMessage('{"cmd": "greet", "callback": "7", "error": 8}');
      await waitFor(() => errors.length > 0);
      await report('console-error', errors);

      const warnings = [];
      console.warn = (m) => warnings.push(String(m));
      window.__QELVO_IPC__({ cmd: 'greet', name: 'late', callback: 4242, error: 4243 });
      await waitFor(() => warnings.length > 0);
      await report('missing-callback', warnings);

      await report('metadata', window.__QELVO_METADATA__);

      const heard = [];
      const handler = window.__QELVO__.transformCallback((e) => heard.push(e), false);
      await module('Event', { cmd: 'listen', event: 'ping', windowLabel: null, handler });
      await module('Event', { cmd: 'emit', event: 'ping', payload: { m: new Map([['a', 1]]) } });
      await waitFor(() => heard.length > 0);
      await report('map-payload', heard[0].payload);

      // A toJSON that the message inherits and that answers with a Map: the
      // Map is what goes out, as an object.
      Object.defineProperty(Object.prototype, 'toJSON', {
        configurable: true,
        value: function () {
          return new Map([['cmd', 'greet'], ['name', 'Map'], ['callback', this.callback], ['error', this.error]]);
        },
      });
      const viaMap = invoke('greet', { name: 'plain' });
      delete Object.prototype.toJSON;
      await report('to-json-map', await settle(viaMap));
      await finish();
    })();
  </script>)"}});

  EXPECT_EQ(reports.at("greet"), R"({"ok":"Hello, World! You've been greeted from C++!"})");
  // invoke writes the command's name into the caller's own arguments object.
  EXPECT_EQ(reports.at("args-cmd"), R"("greet")");
  // Command names are matched by exact case, so "Greet" is not "greet".
  EXPECT_EQ(reports.at("not-found"), R"({"err":"command Greet not found"})");
  EXPECT_EQ(reports.at("invalid-type"), R"({"err":"Invalid argument type."})");
  // Column 32 is the closing quote of "7": the value starts at column 30, after {"cmd": "greet",
  // "callback": and a space.
  EXPECT_EQ(reports.at("console-error"),
            R"(["JSON error: invalid type: string \"7\", expected u64 at line 1 column 32"])");
  // The greeting succeeded, so the id reported missing is that of the success callback, 4242, not
  // 4243.
  EXPECT_EQ(reports.at("missing-callback"),
            R"(["[QelvoChat] Couldn't find callback id 4242 in window. This happens when the app )"
            R"(is reloaded while the QelvoChat shell is running an asynchronous operation."])");
  EXPECT_EQ(reports.at("metadata"),
            R"({"__windows":[{"label":"main"}],"__currentWindow":{"label":"main"}})");
  // JSON.stringify alone would turn a Map into {}; the bridge must send its entries as members.
  EXPECT_EQ(reports.at("map-payload"), R"({"m":{"a":1}})");
  // The name comes from the Map, not from the "plain" argument. The Map copies the callback and
  // error ids from the message, which lets the reply find its promise.
  EXPECT_EQ(reports.at("to-json-map"), R"({"ok":"Hello, Map! You've been greeted from C++!"})");
}

// The 64 calls at the start use up random values fetched in advance, so the requests that follow
// meet the repeating source. Ids must still come out distinct, or the second callback would
// replace the first and one promise would never settle. The five-second race turns such a hang
// into the value 'lost'.
TEST_F(BridgeTest, RequestsWhoseRandomIdsCollideBothSettle) {
  // With thousands of requests pending, two random ids meet now and then; a
  // random source that repeats itself makes that happen every time.
  const auto reports = run_pages({{"/", std::string(kPageHarness) + R"(<script>
    (async () => {
      const real = crypto.getRandomValues;
      crypto.getRandomValues = (array) => array.fill(7);
      const bridge = window.__QELVO__;
      for (let i = 0; i < 64; i++) bridge.transformCallback(() => {}, true);  // drains what was drawn before
      const first = invoke('greet', { name: 'first' });
      const second = invoke('greet', { name: 'second' });
      const ids = [bridge.transformCallback(() => {}, true), bridge.transformCallback(() => {}, true)];
      crypto.getRandomValues = real;
      const lost = new Promise((resolve) => setTimeout(() => resolve('lost'), 5000));
      await report('both', await Promise.race([Promise.all([settle(first), settle(second)]), lost]));
      await report('distinct', ids[0] !== ids[1]);
      await finish();
    })();
  </script>)"}});

  // Promise.all keeps the order of its array, so swapped replies would show up as the wrong name
  // in the wrong place.
  EXPECT_EQ(reports.at("both"), R"([{"ok":"Hello, first! You've been greeted from C++!"},)"
                                R"({"ok":"Hello, second! You've been greeted from C++!"}])");
  EXPECT_EQ(reports.at("distinct"), "true");
}

// Each greeting is checked against its own number. A wrong one pushes an extra entry, which shifts
// the positions and breaks the length of 2500, so one boolean covers missing, mixed-up and
// reordered replies.
TEST_F(BridgeTest, ThousandsOfRequestsFromOneTaskAreAnsweredInTheOrderSent) {
  // More requests than the channel carries in one post, from one task, with
  // a text that is no message among them and events forged on the channel's
  // name that carry no text: every request is answered, in order, and the
  // bad text alone is refused.
  const auto reports = run_pages({{"/", std::string(kPageHarness) + R"(<script>
    (async () => {
      const errors = [];
      console.error = (m) => errors.push(String(m));
      const settled = [];
      const requests = [];
      for (let i = 0; i < 2500; i++) {
        if (i === 1200) {
          window.ipc.postMessage('not a message');
          for (const detail of [{ toString: () => '{"cmd":"greet"}' }, ['{"cmd":"greet"}'], 7]) {
            document.dispatchEvent(new CustomEvent('qelvo-channel-message', { detail }));
          }
        }
        requests.push(invoke('greet', { name: String(i) }).then((greeting) => {
          if (greeting !== 'Hello, ' + i + "! You've been greeted from C++!") settled.push('wrong ' + i);
          settled.push(i);
        }));
      }
      await Promise.all(requests);
      await report('in-order', settled.every((value, at) => value === at) && settled.length === 2500);
      await sleep(200);
      await report('errors', errors.map((e) => e.slice(0, 11)));
      await finish();
    })();
  </script>)"}});

  EXPECT_EQ(reports.at("in-order"), "true");
  // The first 11 characters are exactly "JSON error:". One entry means that the bad text was
  // refused once and that the three forged events caused no error. The page waits 200 ms before
  // reporting so that late errors are counted.
  EXPECT_EQ(reports.at("errors"), R"(["JSON error:"])");
}

TEST_F(BridgeTest, DeliveryNamesStayForTheProcessAndChangeWithARestart) {
  // The same page is served at both addresses and reports under its own path. At "/" it moves on
  // to "/second", which ends the run.
  const std::string page = std::string(kPageHarness) + R"(<script>
    (async () => {
      await report(location.pathname, uuidNames());
      if (location.pathname === '/') location.href = '/second'; else await finish();
    })();
  </script>)";
  auto first = run_pages({{"/", page}, {"/second", page}});
  // Both reports must exist before at() is used, since it throws on a missing key.
  ASSERT_TRUE(first.count("/") && first.count("/second"));
  EXPECT_EQ(first.at("/"), first.at("/second"));
  // Two empty lists would also be equal, so this shows that names were really found.
  EXPECT_NE(first.at("/"), "[]");

  // The names live as long as the process, so the first program must be gone before the pages are
  // run again.
  program_.reset();
  const auto second = run_pages({{"/", page}, {"/second", page}});
  ASSERT_TRUE(second.count("/"));
  EXPECT_NE(second.at("/"), first.at("/"));
}

TEST_F(BridgeTest, PagesOfOtherOriginsAreRefused) {
  const std::string remote_page = std::string(kPageHarness) + R"(<script>
    (async () => {
      const errors = [];
      console.error = (m) => errors.push(String(m));
      await report('greet', await settle(invoke('greet', { name: 'x' })));
      await report('module', await settle(module('App', { cmd: 'getAppName' })));
      await report('console', errors);
      await finish();
    })();
  </script>)";
  // The remote page reports to the server it came from, so its results are read from this one and
  // not from the fixture's.
  LoopbackServer remote(kRemotePort, ProgramFixture::handler({{"/remote", remote_page}}));
  ASSERT_TRUE(remote.listening());
  // The program opens its own service first, and the script there moves the window to the other
  // port. A different port is enough to make a different origin.
  serve({{"/", "<script>location.href = 'http://127.0.0.1:" + std::to_string(kRemotePort) +
                   "/remote';</script>"}});
  start(environment());
  ASSERT_TRUE(remote.wait_for("/done", 60s)) << program_->standard_error();
  const auto reports = page_reports(remote);
  // The refusal quotes the window's label and the page's full address, path included.
  const std::string refusal = "Scope not defined for window `main` and URL `http://127.0.0.1:" +
                              std::to_string(kRemotePort) + "/remote`." + kReference;
  EXPECT_EQ(reports.at("greet"), R"({"err":")" + refusal + R"("})");
  // Module calls are refused with the same text as plain commands.
  EXPECT_EQ(reports.at("module"), R"({"err":")" + refusal + R"("})");
  // Its page-load notice was taken without a word.
  EXPECT_EQ(reports.at("console"), "[]");
}

TEST_F(BridgeTest, FramesOfOtherOriginsCannotReachTheBridge) {
  // The frame tries every door it can see; none may answer or act.
  const std::string frame = R"(<script>
    const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.ipc;
    const send = (m) => handler && handler.postMessage(JSON.stringify(m));
    send({ cmd: 'greet', name: 'frame', callback: 1, error: 2 });
    send({ cmd: 'qelvo', __qelvoModule: 'Shell', message: { cmd: 'open', path: 'https://frame.example/' },
           callback: 1, error: 2 });
    handler && handler.postMessage('__WEBVIEW_LEFT_MOUSE_DOWN__');
    fetch('/frame-done?bridge=' + typeof window.__QELVO_INVOKE__ + '&handler=' + typeof handler);
  </script>)";
  LoopbackServer remote(kRemotePort, ProgramFixture::handler({{"/frame", frame}}));
  ASSERT_TRUE(remote.listening());
  // Makes the program record the addresses it is asked to open, so that the frame's Shell request
  // would leave a trace in opened().
  const auto env = recording_opener();
  // The frame asks for replies to ids 1 and 2, so the main page defines _1 and _2 to catch an
  // answer delivered to it. These and the error collector are in place before the iframe is
  // parsed. After the load event the page waits another 1.5 seconds, which gives a late answer
  // time to arrive.
  const auto reports = run_pages({{"/", std::string(kPageHarness) + R"(<script>
        const answers = [];
        Object.defineProperty(window, '_1', { value: (v) => answers.push(v), configurable: true });
        Object.defineProperty(window, '_2', { value: (v) => answers.push(v), configurable: true });
        const errors = [];
        console.error = (m) => errors.push(String(m));
      </script>
      <iframe src="http://127.0.0.1:)" + std::to_string(kRemotePort) +
                                            R"(/frame"></iframe>
      <script>
        (async () => {
          await new Promise((resolve) => window.addEventListener('load', resolve));
          await sleep(1500);
          await report('answers', answers);
          await report('errors', errors);
          await finish();
        })();
      </script>)"}},
                                 env);
  // This request shows that the frame's script ran to its end; without it, the empty results below
  // would prove nothing.
  const auto frame_done = remote.wait_for("/frame-done", 5s);
  ASSERT_TRUE(frame_done);
  // The channel lives in a script world of its own: frames do not even see it.
  EXPECT_EQ(frame_done->query(), "bridge=undefined&handler=undefined");
  EXPECT_EQ(reports.at("answers"), "[]");
  EXPECT_EQ(reports.at("errors"), "[]");
  // Nothing was opened, so the frame's Shell request had no effect either.
  EXPECT_EQ(opened(), "");
}

}  // namespace
}  // namespace qelvo::testing
