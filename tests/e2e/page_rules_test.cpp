// The injected scripts' own rules, checked from a page in the real engine:
// callbacks, event delivery, routing, the globals' property flags,
// notifications and local file addresses. Each page runs a table of cases
// and reports one value per case; the test holds the expected table.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/page_harness.h"
#include "support/program_fixture.h"

namespace qelvo::testing {
namespace {

using Reports = std::map<std::string, std::string>;
using Expected = std::vector<std::pair<std::string, std::string>>;

// Tail of the refusal text that the allowlist cases expect. It starts with the bracket, so the
// text before it must end in a space. Being a std::string, it lets the string literals around it
// be joined with +.
const std::string kAllowlistDocs = "(https://chat.qelvo.com/docs/desktop/allowlist)";

// Runs `body` as an async function once the bridge is in place. A thrown
// error is reported as "page-error" and the page still finishes, so a broken
// case fails the test at once instead of leaving it to time out.
std::string page(const std::string& body) {
  // The harness goes first because the body and the wrapper call its helpers, such as report and
  // finish. The body lands inside the try block, so names it declares with const are not visible
  // in the catch branch. The newline after the body keeps a trailing // comment in it from
  // swallowing the closing brace. finish() is awaited after the catch, so an error report goes out
  // before the page says it is done. A thrown value without a stack, such as a plain string, is
  // reported as its own text.
  return std::string(kPageHarness) + "<script>\n(async () => {\n  try {\n" + body +
         "\n  } catch (e) {\n    await report('page-error', String((e && e.stack) || e));\n"
         "  }\n  await finish();\n})();\n</script>\n";
}

// Declares sent(call): runs call() and gives back what it returned and every
// message object it handed to the channel. Each message is serialised once,
// synchronously, on its way out, so watching JSON.stringify sees them all
// without depending on how the channel frames its text.
constexpr const char* kSentMessages = R"(
    const sent = (call) => {
      const messages = [];
      const stringify = JSON.stringify;
      JSON.stringify = function (value, ...rest) {
        if (value !== null && typeof value === 'object' && 'callback' in value) {
          messages.push(stringify(value));
        }
        return stringify.call(this, value, ...rest);
      };
      try {
        return { returned: call(), messages: messages.map((text) => JSON.parse(text)) };
      } finally {
        JSON.stringify = stringify;
      }
    };
)";

// Compares the reports with the table as text. The values are JSON, so a string keeps its quotes
// (an empty string is two quote characters) and the keys of an object must come in the order in
// which the page built it. A report that the table does not name is ignored, apart from
// "page-error", so a new case in a page needs its own row here to be checked.
void expect_reports(const Reports& reports, const Expected& expected) {
  const auto error = reports.find("page-error");
  // This does not end the check: cases reported before the throw are still compared, and those
  // after it show up below as not reported.
  if (error != reports.end()) ADD_FAILURE() << "the page failed: " << error->second;
  for (const auto& [name, value] : expected) {
    // A lookup with find keeps a case that never ran apart from one that ran and gave a wrong
    // value.
    const auto got = reports.find(name);
    if (got == reports.end()) {
      ADD_FAILURE() << "case '" << name << "' was not reported";
    } else {
      EXPECT_EQ(got->second, value) << "case '" << name << "'";
    }
  }
}

using PageRulesTest = ProgramFixture;

// Counts the numbered callback globals around each call. The names are listed before the call and
// again right after it, before the first await, so no answer can run in between and remove a
// callback before it is counted. After the request settles, "left" tells how many of the new ones
// are still on window. getOwnPropertyNames is needed because it also lists properties that are not
// enumerable. A request that is never answered gives 'no answer' after five seconds, which matches
// no row.
TEST_F(PageRulesTest, InvokeSendsItsOwnCallbacksAndRemovesBothWhenTheRequestSettles) {
  // The helper text comes before the cases because sent is a const in the same block. The stray
  // catchers _1 to _4 are defined before the first count, so they are never taken for callbacks
  // that a call has made. If the bridge kept the caller's callback: 1, the reply to that case
  // would run _1 and leave an entry in strays.
  const auto reports = run_pages({{"/", page(std::string(kSentMessages) + R"(
    const callbackNames = () => Object.getOwnPropertyNames(window).filter((n) => /^_\d+$/.test(n));
    // Replies addressed to the ids that the callers put in their own args
    // would land here.
    const strays = [];
    for (const id of [1, 2, 3, 4]) {
      Object.defineProperty(window, '_' + id, { value: (v) => strays.push([id, v]), configurable: true });
    }
    const setTitle = { cmd: 'manage', data: { cmd: { type: 'setTitle', payload: 't' } } };
    const cases = {
      'resolved': () => invoke('greet', { name: 'A' }),
      'rejected': () => invoke('Greet', { name: 'A' }),
      'resolved by a module task': () => module('App', { cmd: 'getAppName' }),
      'refused by a module': () => module('Window', setTitle),
      'rejected by a module task': () =>
          module('Window', { cmd: 'manage', data: { label: 'other', cmd: { type: 'title' } } }),
      'own ids in args, resolved': () => invoke('greet', { name: 'B', callback: 1, error: 2 }),
      'own ids in args, rejected': () => invoke('Greet', { callback: 3, error: 4 }),
      'own ids in the command object': () => invoke({ cmd: 'greet', name: 'C', callback: 1, error: 2 }),
      'number as command': () => invoke(42),
      'boolean as command': () => invoke(true, { name: 'D' }),
    };
    for (const [name, call] of Object.entries(cases)) {
      const before = new Set(callbackNames());
      const { returned, messages } = sent(call);
      const made = callbackNames().filter((n) => !before.has(n));
      const result = await Promise.race([settle(returned), sleep(5000).then(() => 'no answer')]);
      await report(name, {
        result,
        posted: messages.length,
        made: made.length,
        left: made.filter((n) => n in window).length,
      });
    }
    await report('strays', strays);
  )")}});

  // Builds the JSON in the key order of the page's report: result, posted, made, left. The result
  // is pasted in unquoted, so it must already be JSON. "made" is fixed at 2, one callback for
  // success and one for failure, even for calls that send nothing. For example, row(invalid, 0, 2)
  // ends in "posted":0,"made":2,"left":2.
  const auto row = [](const std::string& result, int posted, int left) {
    return R"({"result":)" + result + R"(,"posted":)" + std::to_string(posted) +
           R"(,"made":2,"left":)" + std::to_string(left) + "}";
  };
  // The form settle gives a resolved promise, an object with "ok"; a rejected one has "err"
  // instead. The name is not escaped, so it must hold no quotes or backslashes.
  const auto hello = [](const std::string& name) {
    return R"({"ok":"Hello, )" + name + R"(! You've been greeted from C++!"})";
  };
  // The command is greet with a small g, so this error also shows that command names are matched
  // by case.
  const std::string not_found = R"({"err":"command Greet not found"})";
  const std::string invalid = R"({"err":"Invalid argument type."})";
  // The names must match the keys of the page's cases letter by letter. The three rows with own
  // ids expect the same answers as a plain call, and together with the empty "strays" they show
  // that the ids the bridge makes win over those in the arguments or in the command object.
  expect_reports(
      reports,
      {
          {"resolved", row(hello("A"), 1, 0)},
          {"rejected", row(not_found, 1, 0)},
          {"resolved by a module task", row(R"({"ok":"QelvoChat Win7"})", 1, 0)},
          {"refused by a module",
           row("{\"err\":\"'window > setTitle' not in the allowlist " + kAllowlistDocs + "\"}", 1,
               0)},
          {"rejected by a module task",
           row(R"({"err":"webview not found: invalid label or it was closed"})", 1, 0)},
          {"own ids in args, resolved", row(hello("B"), 1, 0)},
          {"own ids in args, rejected", row(not_found, 1, 0)},
          {"own ids in the command object", row(hello("C"), 1, 0)},
          // Refused before anything is sent; the pair made for it stays.
          {"number as command", row(invalid, 0, 2)},
          {"boolean as command", row(invalid, 0, 2)},
          {"strays", "[]"},
      });
}

// Finds the delivery function and the listener registry by type among the UUID names on window,
// since their names are not fixed. One listener, N, is registered through the shell; that leaves
// an array under registry.rules, to which the page then adds A to D directly, so the listen call
// has to come first. N learns its id only from the answer, which is why hearing takes a function
// and not a number. A listener called with a wrong id would write something like "A?7" and break
// the expected text.
TEST_F(PageRulesTest, EventsReachTheMatchingListenersNewestFirstEachWithItsOwnId) {
  // The handler is made with false as second argument, so that it outlives its first call; N has
  // to answer in several deliveries. The last case reads heard as soon as emit is answered, with
  // no pause, so it relies on the event arriving before that answer.
  const auto reports = run_pages({{"/", page(R"(
    const heard = [];
    // Each listener writes its tag, or its tag and the wrong id it was given.
    const hearing = (tag, id) => (e) => heard.push(e.id === id() ? tag : tag + '?' + e.id);
    const deliverName = uuidNames().find((n) => typeof window[n] === 'function');
    const deliver = (data) => {
      heard.length = 0;
      window[deliverName](data);
      return heard.join(' ');
    };
    await report('no listener yet', deliver({ event: 'rules', windowLabel: null, payload: null }));

    let shellId;
    const handler = window.__QELVO__.transformCallback(hearing('N', () => shellId), false);
    shellId = await module('Event', { cmd: 'listen', event: 'rules', windowLabel: null, handler });
    const registry = window[uuidNames().find((n) => typeof window[n] === 'object')];
    const add = (tag, id, windowLabel) =>
        registry.rules.push({ id, windowLabel, handler: hearing(tag, () => id) });
    add('A', 1, null);
    add('B', 2, 'main');
    add('C', 3, 'other');
    add('D', 4, null);

    const cases = {
      'sent by main': { event: 'rules', windowLabel: 'main', payload: null },
      'sent by other': { event: 'rules', windowLabel: 'other', payload: null },
      'no sender': { event: 'rules', windowLabel: null, payload: null },
      'event nobody listens to': { event: 'none', windowLabel: null, payload: null },
    };
    for (const [name, data] of Object.entries(cases)) await report(name, deliver(data));

    heard.length = 0;
    await module('Event', { cmd: 'emit', event: 'rules', payload: 1 });
    await report('emitted by the shell', heard.join(' '));
  )")}});

  // The array holds N, A, B, C, D and is walked from the end. For sender main that gives D (no
  // label), skips C (other), then B (main), A and N (no label): "D B A N". A listener without a
  // label hears every sender, and an event without a sender reaches labelled listeners too, hence
  // all five under "no sender".
  expect_reports(reports, {
                              {"no listener yet", R"("")"},
                              {"sent by main", R"("D B A N")"},
                              {"sent by other", R"("D C A N")"},
                              {"no sender", R"("D C B A N")"},
                              {"event nobody listens to", R"("")"},
                              // The shell names the calling window as the sender.
                              {"emitted by the shell", R"("D B A N")"},
                          });
}

// The cases are chosen so that the answer tells which route was taken. The greet call also carries
// a name, so without the module field it would be answered with a greeting; the application's name
// shows that the module got it. The refused setTitle does the same for a plugin command, as a
// plugin route would end in "plugin x not found".
TEST_F(PageRulesTest, TheModuleFieldDecidesTheRouteButANoticeStaysANotice) {
  // The notices are not awaited, because a promise that never settles would stop the page. Their
  // outcome starts as 'no answer' and is overwritten only if the promise settles, so an unexpected
  // answer replaces it and fails the row.
  const auto reports = run_pages({{"/", page(R"(
    const appName = { __qelvoModule: 'App', message: { cmd: 'getAppName' } };
    const setTitle = {
      __qelvoModule: 'Window',
      message: { cmd: 'manage', data: { cmd: { type: 'setTitle', payload: 't' } } },
    };
    const answered = {
      'plugin command to a module': ['plugin:x', { ...appName }],
      'plugin command to a module that refuses': ['plugin:x|y', { ...setTitle }],
      'plugin command alone': ['plugin:x|y', {}],
      'application command to a module': ['greet', { name: 'x', ...appName }],
    };
    for (const [name, [cmd, args]] of Object.entries(answered)) {
      await report(name, await Promise.race([settle(invoke(cmd, args)), sleep(5000).then(() => 'no answer')]));
    }

    const notices = {
      'notice to a module': { url: location.href, ...appName },
      'notice to a module that refuses': { url: location.href, ...setTitle },
      'notice to an unknown module': { url: location.href, __qelvoModule: 'Nope' },
    };
    const outcome = {};
    for (const [name, args] of Object.entries(notices)) {
      outcome[name] = 'no answer';
      settle(invoke('__initialized', args)).then((r) => { outcome[name] = r; });
    }
    // A module request sent after them is answered; anything they got
    // would have come by then or soon after.
    await module('App', { cmd: 'getAppName' });
    await sleep(500);
    for (const name of Object.keys(notices)) await report(name, outcome[name]);
  )")}});

  // The inner quotes belong to the value: the page reports a plain string, which arrives as JSON.
  const std::string no_answer = R"("no answer")";
  // In "plugin command alone" the plugin's name is the x between the colon and the bar; the y
  // after the bar does not appear in the error.
  expect_reports(reports, {
                              {"plugin command to a module", R"({"ok":"QelvoChat Win7"})"},
                              {"plugin command to a module that refuses",
                               "{\"err\":\"'window > setTitle' not in the allowlist " +
                                   kAllowlistDocs + "\"}"},
                              {"plugin command alone", R"({"err":"plugin x not found"})"},
                              {"application command to a module", R"({"ok":"QelvoChat Win7"})"},
                              {"notice to a module", no_answer},
                              {"notice to a module that refuses", no_answer},
                              {"notice to an unknown module", no_answer},
                          });
}

// Reads the property descriptors after a listen call, because the registry and its "rules" entry
// must exist by then. The one-shot callback is never run, so it is still there to be inspected. A
// property that does not exist gives "missing", which matches no row.
TEST_F(PageRulesTest, BridgeGlobalsKeepTheirWritableConfigurableAndFrozenFlags) {
  const auto reports = run_pages({{"/", page(R"(
    const bridge = window.__QELVO__;
    const lasting = bridge.transformCallback(() => {}, false);
    await module('Event', { cmd: 'listen', event: 'rules', windowLabel: null, handler: lasting });
    const once = bridge.transformCallback(() => {}, true);
    const registry = uuidNames().find((n) => typeof window[n] === 'object');
    const flags = (holder, name) => {
      const d = Object.getOwnPropertyDescriptor(holder, name);
      if (!d) return 'missing';
      return [d.writable ? 'writable' : 'read-only', d.configurable ? 'configurable' : 'fixed',
              Object.isFrozen(d.value) ? 'frozen' : 'unfrozen'].join(' ');
    };
    const cases = {
      'window.ipc': [window, 'ipc'],
      'post-message function': [window, '__QELVO_POST_MESSAGE__'],
      'metadata object': [window, '__QELVO_METADATA__'],
      'pattern descriptor': [window, '__QELVO_PATTERN__'],
      'entry function': [window, '__QELVO_IPC__'],
      'namespace object': [window, '__QELVO__'],
      'invoke function': [window, '__QELVO_INVOKE__'],
      'event-delivery function': [window, uuidNames().find((n) => typeof window[n] === 'function')],
      'listener registry': [window, registry],
      'listeners of one event': [window[registry], 'rules'],
      'one-shot callback': [window, '_' + once],
      'lasting callback': [window, '_' + lasting],
    };
    for (const [name, [holder, key]] of Object.entries(cases)) await report(name, flags(holder, key));
    await report('pattern', window.__QELVO_PATTERN__);
    await report('registry prototype', Object.getPrototypeOf(window[registry]));
  )")}});

  // Read-only and fixed protect the property, not the object it holds. window.__QELVO__ cannot be
  // replaced or deleted, for instance, yet its members may still change. The listener array has to
  // stay unfrozen, or new listeners could not be pushed.
  const std::string fixed = R"("read-only fixed unfrozen")";
  const std::string fixed_frozen = R"("read-only fixed frozen")";
  // Callbacks have to stay configurable, because a property that is not cannot be deleted, and the
  // pair made for a request is removed when it settles.
  const std::string callback = R"("read-only configurable unfrozen")";
  // A null prototype means that an event named like a built-in member, such as toString, finds no
  // inherited value in the registry.
  expect_reports(reports, {
                              {"window.ipc", fixed_frozen},
                              {"post-message function", fixed},
                              {"metadata object", fixed},
                              {"pattern descriptor", fixed_frozen},
                              {"entry function", fixed_frozen},
                              {"namespace object", fixed},
                              {"invoke function", R"("writable configurable unfrozen")"},
                              {"event-delivery function", fixed},
                              {"listener registry", fixed},
                              {"listeners of one event", fixed},
                              {"one-shot callback", callback},
                              {"lasting callback", callback},
                              {"pattern", R"({"pattern":"brownfield"})"},
                              {"registry prototype", "null"},
                          });
}

// Catches the message during the call and looks at the caller's own options object afterwards.
// Nothing in the page handles the refused promises, so they surface as unhandledrejection events.
// After as many refusals as there are cases, the page waits another 300 ms, so that a surplus one
// would lengthen the list and fail the row.
TEST_F(PageRulesTest, NotificationFreezesTheOptionsItSendsAndIsRefused) {
  const auto reports = run_pages({{"/", page(std::string(kSentMessages) + R"(
    const refusals = [];
    window.addEventListener('unhandledrejection', (e) => refusals.push(String(e.reason)));
    const cases = {
      'options': [(o) => Notification('Hello', o), { body: 'b', tag: 't' }],
      'options with a title': [(o) => Notification('New', o), { title: 'old', body: 'b' }],
      'no options': [() => Notification('Bare'), undefined],
      'called with new': [(o) => new Notification('Made', o), { body: 'c' }],
    };
    for (const [name, [call, options]] of Object.entries(cases)) {
      const { messages } = sent(() => call(options));
      await report(name, {
        sent: messages.map((m) => [m.__qelvoModule, m.message]),
        callersOptions: options === undefined ? null : { frozen: Object.isFrozen(options), ...options },
      });
    }
    await waitFor(() => refusals.length >= Object.keys(cases).length);
    await sleep(300);
    await report('refusals', refusals);
  )")}});

  // Both arguments are JSON text pasted in as it is. The first is what went out, the second the
  // caller's object with its frozen flag put in front, or null when no options were passed.
  const auto row = [](const std::string& options, const std::string& callers) {
    return R"({"sent":[["Notification",{"cmd":"notification","options":)" + options +
           R"(}]],"callersOptions":)" + callers + "}";
  };
  const std::string refusal = "'notification > all' not in the allowlist " + kAllowlistDocs;
  // The key order shows how the title gets in. Setting it on { body, tag } appends it, while {
  // title: 'old', body } keeps its first place and changes to "New". The caller's object shows the
  // same title, so it is changed and frozen itself, not a copy of it.
  expect_reports(
      reports, {
                   {"options", row(R"({"body":"b","tag":"t","title":"Hello"})",
                                   R"({"frozen":true,"body":"b","tag":"t","title":"Hello"})")},
                   {"options with a title", row(R"({"title":"New","body":"b"})",
                                                R"({"frozen":true,"title":"New","body":"b"})")},
                   {"no options", row(R"({"title":"Bare"})", "null")},
                   {"called with new", row(R"({"body":"c","title":"Made"})",
                                           R"({"frozen":true,"body":"c","title":"Made"})")},
                   {"refusals", "[\"" + refusal + "\",\"" + refusal + "\",\"" + refusal + "\",\"" +
                                    refusal + "\"]"},
               });
}

TEST_F(PageRulesTest, ConvertFileSrcBuildsAssetAddressesUnderLocalhost) {
  const auto reports = run_pages({{"/", page(R"(
    const cases = {
      'absolute path': ['/home/ann/Pictures/a b.png'],
      'windows path and protocol': ['C:\\Users\\Ann\\\u00fc.txt', 'stream'],
      'query and fragment characters': ['q?x=1&y=#z', undefined],
      'characters left as they are': ["it's (1)!*~-_."],
      'astral character and percent': ['\u{1F600}%', 'my-proto'],
      'empty path': [''],
    };
    for (const [name, args] of Object.entries(cases)) {
      await report(name, window.__QELVO__.convertFileSrc(...args));
    }
  )")}});

  // The path is encoded as a single component, so its slashes become %2F and a question mark or
  // hash cannot start a query or fragment. Other characters go out as UTF-8 bytes: U+1F600 becomes
  // %F0%9F%98%80. The marks left as they are match those that encodeURIComponent leaves alone. An
  // empty path still keeps the slash after the host.
  expect_reports(
      reports,
      {
          {"absolute path", R"("https://asset.localhost/%2Fhome%2Fann%2FPictures%2Fa%20b.png")"},
          {"windows path and protocol",
           R"("https://stream.localhost/C%3A%5CUsers%5CAnn%5C%C3%BC.txt")"},
          {"query and fragment characters", R"("https://asset.localhost/q%3Fx%3D1%26y%3D%23z")"},
          {"characters left as they are", R"("https://asset.localhost/it's%20(1)!*~-_.")"},
          {"astral character and percent", R"("https://my-proto.localhost/%F0%9F%98%80%25")"},
          {"empty path", R"("https://asset.localhost/")"},
      });
}

}  // namespace
}  // namespace qelvo::testing
