// A few helpers every test page starts with: it reports values to the test
// through the loopback server, one request at a time and in order.
#pragma once

#include <chrono>
#include <map>
#include <string>

#include "support/loopback_server.h"

namespace qelvo::testing {

inline constexpr const char* kPageHarness = R"(<script>
  const report = (name, value) => fetch('/report?name=' + encodeURIComponent(name) +
      '&value=' + encodeURIComponent(value === undefined ? 'undefined' : JSON.stringify(value)));
  const finish = () => fetch('/done');
  const settle = async (promise) => {
    try { return { ok: await promise }; }
    catch (e) { return { err: e instanceof Error ? e.message : e }; }
  };
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const waitFor = async (test) => { for (let i = 0; i < 200 && !test(); i++) await sleep(25); };
  const invoke = (...args) => window.__QELVO_INVOKE__(...args);
  const module = (name, message) => invoke('qelvo', { __qelvoModule: name, message });
  const uuidNames = () => Object.getOwnPropertyNames(window)
      .filter((n) => /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/.test(n))
      .sort();
</script>
)";

// name → JSON text of every /report the page has sent so far (the last one
// wins when a name repeats).
std::map<std::string, std::string> page_reports(const LoopbackServer& server);

// The reports once `name` is among them, or as they stand when `limit` has
// passed without it.
std::map<std::string, std::string> wait_for_report(const LoopbackServer& server,
                                                   const std::string& name,
                                                   std::chrono::milliseconds limit);

std::string percent_decode(const std::string& text);

}  // namespace qelvo::testing
