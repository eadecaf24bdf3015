// Helpers shared by the benchmark pages.
#pragma once

namespace qelvo::bench {

// The engine's clock ticks in whole milliseconds, so a batch of 100 calls
// reads in steps of 10 us. The mean of the middle half of many batches sees
// through the steps and through the odd batch that the machine slowed down.
inline constexpr const char* kPageTiming = R"(<script>
  const middleMean = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = sorted.slice(sorted.length >> 2, sorted.length - (sorted.length >> 2));
    return middle.reduce((sum, value) => sum + value, 0) / middle.length;
  };
</script>
)";

// The page's side of the minimal echo program: `echoPost(text)` hands it a
// text, straight to its handler or, where the handler lives in a script world
// of its own (--same-work), as an event on the document; `echoCall(script)`
// posts the script made for a fresh id and settles when the program hands it
// back, and `bareEcho(id)` is the least script that does that.
inline constexpr const char* kEchoHelpers = R"(<script>
  const echoHandler = window.webkit && window.webkit.messageHandlers &&
      window.webkit.messageHandlers.echo;
  const echoPost = echoHandler
      ? (text) => echoHandler.postMessage(text)
      : (text) => document.dispatchEvent(new CustomEvent('qelvo-echo', { detail: text }));
  const echoGreeting = JSON.stringify("Hello, World! You've been greeted from C++!");
  const echoPending = new Map();
  let echoNextId = 1;
  window.__echo = (id, value) => {
    const settle = echoPending.get(id);
    echoPending.delete(id);
    settle(value);
  };
  const echoCall = (script) => new Promise((resolve) => {
    const id = echoNextId++;
    echoPending.set(id, resolve);
    echoPost(script(id));
  });
  const bareEcho = (id) => 'window.__echo(' + id + ',' + echoGreeting + ')';
</script>
)";

// The shapes that our page protocol fixes, for the echo program's page:
// `fullForm` the reply script's full form as the shell writes it, calling
// `callee` with `args`; `viaProperties(home, reply)` a pair of one-shot
// callbacks as properties of `home`, each removing both, as the invoke
// function makes them, with `reply(name)` the script posted for them
// (`bareReply` a bare call, `fullReply` the full form).
inline constexpr const char* kProtocolShapes = R"(<script>
  const fullForm = (callee, args, id) => '\n    if (' + callee + ') { ' + callee + '(' + args +
      ') } else { console.warn("[QelvoChat] Couldn\'t find callback id ' + id + ' in window. ' +
      'This happens when the app is reloaded while the QelvoChat shell is running an ' +
      'asynchronous operation.") }';
  const bareReply = (name) => 'window["' + name + '"](' + echoGreeting + ')';
  const fullReply = (name) => fullForm('window["' + name + '"]', echoGreeting, name.slice(1));
  const viaProperties = (home, reply) => new Promise((resolve, reject) => {
    const ids = crypto.getRandomValues(new Uint32Array(2));
    const ok = '_' + ids[0], error = '_' + ids[1];
    const define = (name, settle) => Object.defineProperty(home, name, {
      value: (value) => {
        Reflect.deleteProperty(home, ok);
        Reflect.deleteProperty(home, error);
        settle(value);
      },
      writable: false,
      configurable: true,
    });
    define(ok, resolve);
    define(error, reject);
    echoPost(reply(ok));
  });
</script>
)";

}  // namespace qelvo::bench
