// The real Linux program under a private display, fed page messages of mixed
// kinds from a loopback page until the count is reached. Resident memory of
// the program's own process is read after warm-up and at the end; exits 1 when
// it grew by 5 % or more, or when the page saw a wrong answer.
//   program_soak [MESSAGES]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "support/child_process.h"
#include "support/loopback_server.h"
#include "support/page_harness.h"
#include "support/x_display.h"

namespace {

using namespace std::chrono_literals;
using qelvo::testing::HttpRequest;
using qelvo::testing::HttpResponse;

// Serves a generated page from a loopback server, starts the program on a virtual display and
// watches it until the page asks for /done. Whenever a new progress report shows up, the program's
// resident memory is read from /proc, and the first reading becomes the baseline. Exit code 2
// means the setup failed, 1 that the run failed or memory grew too much, and 0 that both checks
// held.
long resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // atol skips the blanks after the six characters of the key and stops at the unit, so "VmRSS:
    // 123456 kB" gives 123456.
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  // Reached when the process is gone, so the file can't be opened, or when it has no such line.
  return -1;
}

// Batches of 500 requests in flight; every fifth message is one the bridge
// must refuse or cannot parse. Reports after every 10,000.
std::string soak_page(long messages) {
  // The harness comes first because the script uses its invoke, module, report and finish. A
  // rejection goes through the same test as `{ err: e }`, so case 4 counts as right only when the
  // close is refused. Each batch is awaited before the next, and as 500 divides 10,000, `sent`
  // lands exactly on every reporting step.
  return std::string(qelvo::testing::kPageHarness) + R"(<script>
    window.addEventListener('load', async () => {
      const total = )" +
         std::to_string(messages) + R"(;
      const handler = window.__QELVO__.transformCallback(() => {}, false);
      let wrong = 0;
      const expect = (promise, test) => promise.then((v) => { if (!test(v)) wrong++; },
                                                     (e) => { if (!test({ err: e })) wrong++; });
      for (let sent = 0; sent < total;) {
        const batch = [];
        for (let i = 0; i < 500 && sent < total; i++, sent++) {
          const n = sent;
          switch (n % 5) {
            case 0: batch.push(expect(invoke('greet', { name: 'n' + n }),
                                      (v) => v === 'Hello, n' + n + "! You've been greeted from C++!")); break;
            case 1: batch.push(expect(module('App', { cmd: 'getAppVersion' }), (v) => v === '1.0.1')); break;
            case 2: batch.push(expect(module('Window', { cmd: 'manage', data: { cmd: { type: 'innerSize' } } }),
                                      (v) => v && v.width > 0)); break;
            case 3: batch.push(expect(module('Event', { cmd: 'emit', event: 'soak', payload: { n } }),
                                      (v) => v === null)); break;
            case 4: batch.push(expect(module('Window', { cmd: 'manage', data: { cmd: { type: 'close' } } }),
                                      (v) => v.err !== undefined)); break;
          }
        }
        await Promise.all(batch);
        if (sent % 10000 === 0 || sent === total) await report('sent', { sent, wrong });
      }
      await finish();
    });
  </script>)";
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is no number becomes 0: the page then finishes without a report, and the run ends
  // with 1.
  const long messages = argc > 1 ? std::atol(argv[1]) : 100000;
  qelvo::testing::VirtualDisplay display;
  if (!display.ready()) return std::fprintf(stderr, "Xvfb did not start\n"), 2;
  // Declared before the server, whose handler holds it by reference, so it is destroyed after the
  // server.
  const std::string page = soak_page(messages);
  qelvo::testing::LoopbackServer server(QELVO_E2E_PORT, [&](const HttpRequest& request) {
    if (request.path() == "/") return HttpResponse{200, "text/html; charset=utf-8", page};
    return HttpResponse{200, "text/plain", "ok"};
  });
  if (!server.listening()) return std::fprintf(stderr, "port taken\n"), 2;

  // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
  // not a pointer to a literal.
  char home[] = "/tmp/qelvo-soak-XXXXXX";
  if (!mkdtemp(home)) return 2;
  // Home, data and cache all point into the fresh directory, which keeps the user's own profile
  // out of the measurement.
  auto env = qelvo::testing::minimal_environment();
  env["DISPLAY"] = display.name();
  env["HOME"] = home;
  env["XDG_DATA_HOME"] = std::string(home) + "/data";
  env["XDG_CACHE_HOME"] = std::string(home) + "/cache";
  // Started once the server is listening, so the page can load at the first try. Being declared
  // last of the three, it is also destroyed before the server and the display.
  qelvo::testing::ChildProcess program(QELVO_E2E_PROGRAM, {}, env);

  long warm = -1, peak = 0, last = -1;
  std::string progress;
  const auto started = std::chrono::steady_clock::now();
  // The wait doubles as the polling interval: the body runs once for each second without /done.
  while (!server.wait_for("/done", 1s)) {
    // Without this check a crash would be noticed only at the 30 minute limit.
    if (!program.running()) return std::fprintf(stderr, "the program ended early\n"), 1;
    const auto reports = qelvo::testing::page_reports(server);
    const auto sent = reports.find("sent");
    if (sent != reports.end() && sent->second != progress) {
      progress = sent->second;
      last = resident_kib(program.pid());
      // The first report normally comes after 10,000 messages, so start-up allocations are already
      // part of the baseline.
      if (warm < 0) warm = last;
      peak = std::max(peak, last);
      std::printf("%s resident %ld KiB\n", progress.c_str(), last);
      std::fflush(stdout);
    }
    if (std::chrono::steady_clock::now() - started > 30min)
      return std::fprintf(stderr, "timeout\n"), 1;
  }
  // Read again because the last report can arrive together with /done, after the loop's final
  // look.
  const auto reports = qelvo::testing::page_reports(server);
  const std::string final_report = reports.count("sent") ? reports.at("sent") : "none";
  last = resident_kib(program.pid());
  peak = std::max(peak, last);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // From 200,000 KiB to 208,000 KiB is 4.00 % and passes; 210,000 KiB is 5.00 % and fails. With no
  // baseline `warm` is still -1, and the guard keeps it out of the division.
  const double growth = warm > 0 ? 100.0 * (last - warm) / warm : 0.0;
  std::printf(
      "messages %ld in %.1f s; resident after warm-up %ld KiB, at the end %ld KiB, peak "
      "%ld KiB, growth %.2f %%; page: %s\n",
      messages, seconds, warm, last, peak, growth, final_report.c_str());
  // The colon directly before the 0 keeps a count such as 10 from matching. "none" doesn't match
  // either, so a run without any report fails.
  const bool none_wrong = final_report.find("\"wrong\":0") != std::string::npos;
  return growth < 5.0 && none_wrong ? 0 : 1;
}
