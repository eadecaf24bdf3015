// The page kit (page-kit/qelvo-page-kit.js) in the real engine and the real
// program: a page served from loopback imports it, and every kit call answers
// what the raw page globals answer for the same call. In a frame, which gets
// none of the shell's scripts, the kit knows it is outside the shell and
// every call rejects at once.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "support/page_harness.h"
#include "support/program_fixture.h"

namespace qelvo::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// What the pages import from the kit's folder: the kit, and the list of
// every call that its own tests share.
std::map<std::string, std::string> read_kit_files() {
  // Keys are the paths a page requests, not places on disk: "test/every_call.mjs" is read from the
  // kit's folder and stored as "/page-kit/test/every_call.mjs", the same string kKitHarness
  // imports. A file added to the kit's imports must be added to the list below too.
  std::map<std::string, std::string> files;
  for (const char* name : {"qelvo-page-kit.js", "test/every_call.mjs"}) {
    // The macro is joined to "/" by the compiler, so it has to be a string literal. A file that
    // cannot be opened raises no error here: its entry is just an empty body.
    std::ifstream in(std::string(QELVO_PAGE_KIT_DIR "/") + name);
    files[std::string("/page-kit/") + name] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

// What both sides of every comparison start with: the harness, the kit
// imported as `kit`, `everyCall(kit)` (page-kit/test/every_call.mjs), and
// `both(name, viaKit, viaRaw)`, which reports
// {kit, raw}: each {ok: answer} or {err: text}. A kit rejection counts only
// as a QelvoError whose message is its text.
const std::string kKitHarness = std::string(kPageHarness) + R"(<script type="module">
  import * as kit from '/page-kit/qelvo-page-kit.js';
  import { everyCall } from '/page-kit/test/every_call.mjs';
  window.kit = kit;
  window.everyCall = everyCall;
  window.kitSettle = async (promise) => {
    try { return { ok: await promise }; }
    catch (e) {
      return e instanceof kit.QelvoError && e.message === e.text ? { err: e.text }
                                                                : { bad: String(e) };
    }
  };
  window.both = async (name, viaKit, viaRaw) =>
    report(name, { kit: await kitSettle(viaKit()), raw: await settle(viaRaw()) });
  window.dispatchEvent(new Event('kit-ready'));
</script>
)";

// Serves the kit's files beside a test's own pages. A page that ends by itself goes through
// run_kit_pages, which waits for its "/done"; a test that must act on the window while the page
// listens calls serve_with_kit and starts the program itself.
class PageKitTest : public ProgramFixture {
 protected:
  void serve_with_kit(Pages pages) {
    // Any earlier server has to go first, because the new one takes the same port. Assigning alone
    // would build the new server while the old one still held it.
    server_.reset();
    auto pages_handler = handler(std::move(pages));
    // The lambda owns its copies of the files and of the pages' handler, so both live as long as
    // the server keeps it. The kit is read from disk once, here, and not again for each request.
    server_ = std::make_unique<LoopbackServer>(
        QELVO_E2E_PORT, [files = read_kit_files(), pages_handler](const HttpRequest& request) {
          // The kit's paths are looked up before the pages, so a test page under the same path
          // would never be served.
          const auto file = files.find(request.path());
          if (file != files.end()) {
            // Browsers run a module script only when it has a JavaScript content type. With
            // another type the import fails, "kit-ready" is never dispatched, and the page's part
            // of the test never begins.
            return HttpResponse{200, "text/javascript; charset=utf-8", file->second};
          }
          return pages_handler(request);
        });
    // A fatal assertion returns from the function it stands in, here only this helper, and needs
    // that function to return void.
    ASSERT_TRUE(server_->listening()) << "port " << QELVO_E2E_PORT << " is taken";
  }

  std::map<std::string, std::string> run_kit_pages(Pages pages,
                                                   const std::map<std::string, std::string>& env) {
    // The server listens before the program starts, so the first page load already finds it.
    serve_with_kit(std::move(pages));
    auto environment_ = environment();
    // Entries of `env` replace defaults of the same name and leave the rest alone; an empty map
    // changes nothing.
    for (const auto& [name, value] : env) environment_[name] = value;
    start(environment_);
    // This cannot be an ASSERT, since the function returns a value. After a timeout the reports
    // that did arrive are still returned, and a test asking for an absent one with at() fails by
    // the exception.
    EXPECT_TRUE(server_->wait_for("/done", 60s)) << program_->standard_error();
    // Read only after "/done": the pages await each report before they call finish(), so by now
    // the set is complete.
    return page_reports(*server_);
  }

  // Every report that is a {kit, raw} pair has two equal sides.
  static int expect_pairs_equal(const std::map<std::string, std::string>& reports) {
    // Counted for the caller, because a comparison the page never reported would otherwise go
    // unnoticed.
    int pairs = 0;
    for (const auto& [name, text] : reports) {
      // With these arguments, text that is not JSON gives a discarded value instead of an
      // exception; is_object() is false for it, so it is skipped.
      const json value = json::parse(text, nullptr, false);
      // Only the exact keys "kit" and "raw" make a pair. The "heard" report, with kitListener and
      // rawListener, is passed over and has its own checks.
      if (!value.is_object() || !value.contains("kit") || !value.contains("raw")) continue;
      ++pairs;
      // Parsed values are compared, so the order of keys inside an answer does not matter.
      EXPECT_EQ(value["kit"], value["raw"]) << name;
      // kitSettle answers "bad" for a rejection that is not a QelvoError or whose message differs
      // from its text; this check names that cause.
      EXPECT_FALSE(value["kit"].contains("bad")) << name << ": " << value["kit"];
    }
    return pairs;
  }
};

// One page load makes all the calls and the checks afterwards read its reports. `both` awaits the
// kit's call before it makes the raw one, so every pair with an effect has it twice, in that
// order; the event and opener checks below count on this doubling.
TEST_F(PageKitTest, EveryCallAnswersWhatTheRawGlobalsAnswer) {
  // The variables returned here must reach the program through run_kit_pages, so that the links it
  // opens are recorded for opened() at the end.
  const auto env = recording_opener();
  // The page's script is a classic one and runs during parsing, while the harness's module is
  // deferred until parsing ends. The "kit-ready" listener is therefore in place before the event
  // is dispatched.
  const auto reports = run_kit_pages({{"/", kKitHarness + R"(<script>
    const raw = (module, message) => window.__QELVO_INVOKE__('qelvo', { __qelvoModule: module, message });
    const rawQuery = (type, label = null) => raw('Window', { cmd: 'manage', data: { label, cmd: { type } } });
    window.addEventListener('kit-ready', async () => {
      await report('desktop', kit.isDesktopShell());
      await report('label', [kit.currentWindowLabel(), window.__QELVO_METADATA__.__currentWindow.label]);
      await report('labels', [kit.windowLabels(), window.__QELVO_METADATA__.__windows.map((w) => w.label)]);

      await both('greet', () => kit.greet('World'), () => invoke('greet', { name: 'World' }));
      await both('greet-quotes', () => kit.greet('a "b"\nc'), () => invoke('greet', { name: 'a "b"\nc' }));
      await both('greet-number', () => kit.greet(5), () => invoke('greet', { name: 5 }));

      await both('getAppVersion', () => kit.app.getAppVersion(), () => raw('App', { cmd: 'getAppVersion' }));
      await both('getAppName', () => kit.app.getAppName(), () => raw('App', { cmd: 'getAppName' }));
      await both('getShellVersion', () => kit.app.getShellVersion(), () => raw('App', { cmd: 'getShellVersion' }));

      const win = kit.getCurrentWindow();
      const queries = Object.getOwnPropertyNames(kit.QelvoWindow.prototype).filter((n) => n !== 'constructor');
      await report('query-count', queries.length);
      for (const type of queries) await both('window:' + type, () => win[type](), () => rawQuery(type));
      await both('window-by-label', () => kit.getWindow('main').innerSize(), () => rawQuery('innerSize', 'main'));
      await both('window-other', () => kit.getWindow('other').title(), () => rawQuery('title', 'other'));

      await both('open', () => kit.shell.open('https://example.test/kit'),
                 () => raw('Shell', { cmd: 'open', path: 'https://example.test/kit' }));
      await both('open-ftp', () => kit.shell.open('ftp://example.test/'),
                 () => raw('Shell', { cmd: 'open', path: 'ftp://example.test/' }));
      await both('open-edge', () => kit.shell.open('https://example.test/', 'edge'),
                 () => raw('Shell', { cmd: 'open', path: 'https://example.test/', with: 'edge' }));

      await both('isNotificationPermissionGranted', () => kit.notification.isNotificationPermissionGranted(),
                 () => raw('Notification', { cmd: 'isNotificationPermissionGranted' }));
      await both('requestNotificationPermission', () => kit.notification.requestNotificationPermission(),
                 () => raw('Notification', { cmd: 'requestNotificationPermission' }));

      // Refused commands are not in the kit; the raw calls reach them and
      // their refusals keep the shell's text.
      await both('refused', () => kit.moduleRaw('Window', { cmd: 'manage', data: { cmd: { type: 'setTitle', payload: 'x' } } }),
                 () => raw('Window', { cmd: 'manage', data: { cmd: { type: 'setTitle', payload: 'x' } } }));
      const refusal = await kit.moduleRaw('App', { cmd: 'show' }).catch((e) => e);
      await report('refusal', { kind: refusal.kind, api: refusal.api, command: refusal.command });
      await both('not-enabled', () => kit.moduleRaw('Dialog', { cmd: 'confirmDialog', message: 'x' }),
                 () => raw('Dialog', { cmd: 'confirmDialog', message: 'x' }));
      await both('invoke-unknown', () => kit.invokeRaw('Greet', {}), () => invoke('Greet', {}));
      await both('invoke-bad-type', () => kit.invokeRaw(42), () => invoke(42));

      // Events: a kit listener and a raw listener hear the same events.
      const kitHeard = [], rawHeard = [], onceHeard = [];
      const strip = ({ event, windowLabel, payload }) => ({ event, windowLabel, payload });
      let kitIds = [];
      const stop = await kit.listen('ping', (e) => { kitHeard.push(strip(e)); kitIds.push(e.id); });
      const stopOnce = await kit.once('ping', (e) => onceHeard.push(strip(e)));
      const handler = window.__QELVO__.transformCallback((e) => rawHeard.push(strip(e)), false);
      const rawId = await raw('Event', { cmd: 'listen', event: 'ping', windowLabel: null, handler });
      const stillHeard = [];
      const stillHandler = window.__QELVO__.transformCallback((e) => stillHeard.push(strip(e)), false);
      await raw('Event', { cmd: 'listen', event: 'ping', handler: stillHandler });
      await report('listener-ids', [typeof stop.listenerId, typeof rawId, typeof stopOnce.listenerId]);
      await both('emit', () => kit.emit('ping', { b: 1, a: 2 }),
                 () => raw('Event', { cmd: 'emit', event: 'ping', payload: { b: 1, a: 2 } }));
      await both('emit-to', () => kit.emitTo('main', 'ping', 4),
                 () => raw('Event', { cmd: 'emit', event: 'ping', windowLabel: 'main', payload: 4 }));
      await both('emit-to-nobody', () => kit.emitTo('nobody', 'ping', 5),
                 () => raw('Event', { cmd: 'emit', event: 'ping', windowLabel: 'nobody', payload: 5 }));
      await both('emit-no-payload', () => kit.emit('ping'), () => raw('Event', { cmd: 'emit', event: 'ping' }));
      await sleep(300);
      await report('heard', { kitListener: kitHeard, rawListener: rawHeard });
      await report('once-heard', onceHeard);
      await report('kit-ids', kitIds.every((id) => id === stop.listenerId));
      await both('unlisten', () => stop(), () => raw('Event', { cmd: 'unlisten', event: 'ping', eventId: rawId }));
      await both('unlisten-again', () => kit.unlisten('ping', stopOnce.listenerId),
                 () => raw('Event', { cmd: 'unlisten', event: 'ping', eventId: stopOnce.listenerId }));
      await kit.emit('ping', 'after');
      await sleep(300);
      await report('heard-after-unlisten',
                   { kitListener: kitHeard.length, rawListener: rawHeard.length, still: stillHeard.length });
      await both('listen-bad-name', () => kit.listen('my event', () => {}),
                 () => raw('Event', { cmd: 'listen', event: 'my event', handler }));
      await both('emit-bad-label', () => kit.emitTo('a b', 'ping'),
                 () => raw('Event', { cmd: 'emit', event: 'ping', windowLabel: 'a b' }));
      await finish();
    });
  </script>)"}},
                                     env);
  EXPECT_EQ(reports.at("desktop"), "true");
  // Left is the kit's answer, right the raw metadata. These are plain values rather than promises,
  // so they are reported as lists and are not among the counted pairs.
  EXPECT_EQ(reports.at("label"), R"(["main","main"])");
  EXPECT_EQ(reports.at("labels"), R"([["main"],["main"]])");
  // The page takes the queries from QelvoWindow.prototype, less the constructor. A method added
  // there is compared without any change to the page, but this number and the total of pairs below
  // must both rise by one.
  EXPECT_EQ(reports.at("query-count"), "20");
  // 3 greet, 3 App, 20 + 2 Window, 3 Shell, 2 Notification, 4 raw, 4 emit,
  // 2 unlisten, 2 with bad names.
  EXPECT_EQ(expect_pairs_equal(reports), 45);

  // A few answers in full, so that "equal" is not "equally wrong".
  EXPECT_EQ(reports.at("getAppVersion"), R"({"kit":{"ok":"1.0.1"},"raw":{"ok":"1.0.1"}})");
  // The size the window has when nothing has resized it.
  EXPECT_EQ(json::parse(reports.at("window:innerSize"))["kit"],
            json::parse(R"({"ok":{"width":1280,"height":800}})"));
  // No window is labelled "other", as the labels above show, so the query has to reject, and with
  // the shell's own words.
  EXPECT_EQ(json::parse(reports.at("window-other"))["kit"]["err"],
            "webview not found: invalid label or it was closed");
  // The refusal names the inner command: the message's cmd is "manage", yet the text says
  // setTitle, the type inside its data.
  EXPECT_EQ(
      json::parse(reports.at("refused"))["kit"]["err"],
      "'window > setTitle' not in the allowlist (https://chat.qelvo.com/docs/desktop/allowlist)");
  // `api` is the name as the shell's refusal prints it; `command` joins the module and cmd given
  // to moduleRaw, "App" and "show".
  EXPECT_EQ(reports.at("refusal"), R"({"kind":"refused","api":"app > show","command":"App.show"})");
  EXPECT_EQ(json::parse(reports.at("invoke-bad-type"))["kit"]["err"], "Invalid argument type.");
  // A call without a result answers null, not undefined: JSON drops undefined members, which would
  // leave an empty object here.
  EXPECT_EQ(json::parse(reports.at("emit"))["kit"], json::parse(R"({"ok":null})"));

  // The ids are plain numbers on both sides, which lets the page hand the kit's
  // stopOnce.listenerId to a raw unlisten.
  EXPECT_EQ(reports.at("listener-ids"), R"(["number","number","number"])");
  const json heard = json::parse(reports.at("heard"));
  // Both listeners were registered before the first emit. `strip` leaves out the event's id, which
  // belongs to the listener and would make the lists differ.
  EXPECT_EQ(heard["kitListener"], heard["rawListener"]);
  // Four emit pairs make eight events. The two sent to "nobody" with payload 5 arrive nowhere,
  // which leaves six: two objects, two 4s, and two nulls from the emits without a payload.
  EXPECT_EQ(heard["kitListener"], json::parse(R"([
      {"event":"ping","windowLabel":"main","payload":{"b":1,"a":2}},
      {"event":"ping","windowLabel":"main","payload":{"b":1,"a":2}},
      {"event":"ping","windowLabel":"main","payload":4},
      {"event":"ping","windowLabel":"main","payload":4},
      {"event":"ping","windowLabel":"main","payload":null},
      {"event":"ping","windowLabel":"main","payload":null}])"));
  // Of those six events the `once` listener hears the first alone.
  EXPECT_EQ(reports.at("once-heard"),
            R"([{"event":"ping","windowLabel":"main","payload":{"b":1,"a":2}}])");
  // every() is also true for an empty list; the six events checked above show that this one was
  // filled, as the same callback fills both.
  EXPECT_EQ(reports.at("kit-ids"), "true");
  // Both unlistened listeners are gone; one that was left still hears.
  EXPECT_EQ(reports.at("heard-after-unlisten"), R"({"kitListener":6,"rawListener":6,"still":7})");
  // The kit's and the raw open both reached the system's handler.
  EXPECT_EQ(opened(2), "https://example.test/kit\nhttps://example.test/kit\n");
}

TEST_F(PageKitTest, SystemEventsReachKitListenersWithTheirPayloads) {
  // This page waits for window events and never calls finish(), so run_kit_pages would only time
  // out on it. Its kit resize listener waits until the raw one has heard something, so the report
  // does not depend on which of them is called first.
  serve_with_kit({{"/", kKitHarness + R"(<script>
    window.addEventListener('kit-ready', async () => {
      const raw = [];
      const handler = window.__QELVO__.transformCallback((e) => raw.push(e.payload), false);
      await window.__QELVO_INVOKE__('qelvo', { __qelvoModule: 'Event',
          message: { cmd: 'listen', event: 'qelvo://resize', windowLabel: 'main', handler } });
      await kit.listen(kit.SystemEvent.Resize, async (e) => {
        await waitFor(() => raw.length > 0);
        report('resize', { kit: e.payload, raw: raw[raw.length - 1], label: e.windowLabel });
      });
      await kit.listen(kit.SystemEvent.CloseRequested, async (e) => {
        await report('close-requested', e.payload);
        await sleep(500);  // the window must still be open now
        await report('still-open', await kit.getCurrentWindow().isVisible());
        window.close();
      }, { target: kit.currentWindowLabel() });
      await report('listening', true);
    });
  </script>)"}});
  // The page reports "listening" only after its last listener is registered; a resize before that
  // could pass unheard.
  const auto window = start_and_resize_once_listening(1000, 700);
  ASSERT_TRUE(window) << program_->standard_error();
  // Using [] on the returned map turns an absent report into an empty string, which shows as a
  // plain mismatch.
  EXPECT_EQ(
      page_reports(*server_)["resize"],
      R"({"kit":{"width":1000,"height":700},"raw":{"width":1000,"height":700},"label":"main"})");
  ASSERT_TRUE(display_.request_close(window->id));
  // The page calls window.close() only after both of its last reports were awaited. Waiting for
  // the exit first therefore means they can be read below without polling.
  EXPECT_EQ(program_->wait(30s), 0) << program_->standard_error();
  const auto reports = page_reports(*server_);
  EXPECT_EQ(reports.at("close-requested"), "null");
  // Asked half a second after the close request, so the window stayed open for the listener until
  // the page itself closed it.
  EXPECT_EQ(reports.at("still-open"), "true");
}

// The outer page holds only the harness and the frame; the kit is imported inside the frame, and
// the reports checked here come from there.
TEST_F(PageKitTest, InAPlainPageWithoutTheShellsScriptsEveryCallRejectsAtOnce) {
  // Frames get none of the shell's scripts: the frame is a plain page.
  const auto reports =
      run_kit_pages({{"/", std::string(kPageHarness) + R"(<iframe src="/plain"></iframe>)"},
                     {"/plain", kKitHarness + R"(<script>
    window.addEventListener('kit-ready', async () => {
      await report('globals', [typeof window.__QELVO_INVOKE__, typeof window.__QELVO__,
                               typeof window.ipc, typeof window.parent.__QELVO_INVOKE__]);
      await report('desktop', kit.isDesktopShell());
      await report('label', [kit.currentWindowLabel(), kit.windowLabels()]);
      const calls = everyCall(kit);
      calls.byLabel = () => kit.getWindow('main').title();
      const wrong = [];
      let sample = null;
      for (const [name, call] of Object.entries(calls)) {
        const promise = call();
        const later = new Promise((resolve) => setTimeout(() => resolve('pending'), 0));
        const first = await Promise.race([promise.then(() => 'resolved', (e) => e), later]);
        if (!(first instanceof kit.QelvoError) || first.kind !== 'outside-shell' ||
            !first.message.endsWith(kit.OUTSIDE_SHELL_TEXT)) {
          wrong.push(name + ': ' + String(first));
        }
        if (name === 'app.getAppVersion') sample = first.message;
      }
      await report('calls', Object.keys(calls).length);
      await report('wrong', wrong);
      await report('sample', sample);
      await finish();
    });
  </script>)"}},
                    {});
  // The last entry looks at the parent, where the function does exist. So the three "undefined"
  // come from being in a frame, not from a program that injected nothing.
  EXPECT_EQ(reports.at("globals"), R"(["undefined","undefined","undefined","function"])");
  EXPECT_EQ(reports.at("desktop"), "false");
  // The synchronous label calls do not throw outside the shell; they answer null and an empty
  // list.
  EXPECT_EQ(reports.at("label"), "[null,[]]");
  // Includes byLabel, which the page adds to everyCall's list. Without this count an empty list of
  // calls would also give an empty `wrong`.
  EXPECT_EQ(reports.at("calls"), "35");
  // Each call races a zero-delay timer. A promise rejected at once settles in a microtask, before
  // any timer runs; a call that waits for something loses the race and is listed as "pending", and
  // one that resolves is listed too.
  EXPECT_EQ(reports.at("wrong"), "[]");
  // The report is JSON text, so its outer quotes belong to the expected string. The message ends
  // in a parenthesis followed by a quote, which would close an ordinary raw literal; hence the x
  // delimiter.
  EXPECT_EQ(reports.at("sample"),
            R"x("App.getAppVersion: not running inside the QelvoChat desktop shell )x"
            R"x((this page has no window.__QELVO_INVOKE__)")x");
}

}  // namespace
}  // namespace qelvo::testing
