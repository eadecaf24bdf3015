// A page for the minimal echo program that times the shapes of our page
// protocol one at a time against the bare echo, batch for batch in one
// document so that the machine's noise hits all of them alike. It tells which
// part of the round trip the protocol itself costs, whatever shell carries it.
#pragma once

#include <string>

#include "page_timing.h"
#include "support/page_harness.h"

namespace qelvo::bench {

inline std::string protocol_costs_page() {
  return std::string(qelvo::testing::kPageHarness) + kPageTiming + kEchoHelpers + kProtocolShapes +
         R"(<script>
  const shapes = {
    bare: () => echoCall(bareEcho),
    fullReplyScript: () => echoCall((id) => fullForm('window.__echo', id + ',' + echoGreeting, id)),
    longerMessage: () => echoCall((id) => bareEcho(id) +
        ' /*0123456789abcdef0123456789abcdef{"callback":1234567890,"error":1234567890}*/'),
    windowProperties: () => viaProperties(window, bareReply),
    protocolFloor: () => viaProperties(window, fullReply),
    prototypeProperties: () => viaProperties(Object.getPrototypeOf(window), bareReply),
  };
  (async () => {
    const perCall = {};
    for (const name in shapes) perCall[name] = [];
    for (let i = 0; i < 500; i++) await shapes.bare();
    for (let round = 0; round < 40; round++) {
      for (const name in shapes) {
        const start = performance.now();
        for (let i = 0; i < 100; i++) await shapes[name]();
        perCall[name].push((performance.now() - start) / 100);
      }
    }
    for (const name in perCall) {
      await report(name, middleMean(perCall[name]) * 1000);
    }
    await finish();
  })();
</script>)";
}

}  // namespace qelvo::bench
