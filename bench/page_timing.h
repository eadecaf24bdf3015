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

}  // namespace qelvo::bench
