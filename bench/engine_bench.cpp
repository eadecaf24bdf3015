// The bridge at the engine's own speed: the real program and the minimal echo
// program run in turn under one private X display, on the same page served
// from loopback. The page times the round trips itself; start-up is timed
// from outside, from the fork to the page's first request; memory is read
// from /proc once the round trips are done.
//
// Prints one "ROW" line per figure for scripts/bench.sh to lay out.
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "page_timing.h"
#include "protocol_costs_page.h"
#include "startup_mark.h"
#include "support/child_process.h"
#include "support/loopback_server.h"
#include "support/page_harness.h"
#include "support/process_tree.h"
#include "support/x_display.h"

namespace {

using Clock = std::chrono::steady_clock;
using qelvo::testing::ChildProcess;
using qelvo::testing::HttpRequest;
using qelvo::testing::HttpResponse;
using qelvo::testing::LoopbackServer;

// Calls per run; the second argument sets it (a smoke run uses few).
int calls_per_run = 20'000;
// Each process's own peak, on standard error, after a memory load.
bool print_processes = false;
constexpr int kBatch = 100;  // the engine's clock is too coarse for one call

// What the page paints all over, and the driver looks for on the screen: the
// first pixels of the page, not of the blank view.
constexpr const char* kPageColour = "#2d6a4f";
constexpr unsigned char kPageRgb[3] = {0x2d, 0x6a, 0x4f};

// The same page for both programs: it uses the invoke function when the
// program injected one, and otherwise posts the reply script itself for the
// echo program to hand back.
// The head both pages start with: `call()` is one greet round trip, through
// the invoke function when the program injected one, else through the echo;
// with `protocol_shapes`, the echo's calls take the shapes that our protocol
// fixes: a pair of callbacks as window properties, and the reply script in
// its full form.
std::string page_head(bool protocol_shapes) {
  return std::string(R"(<!doctype html><html><head><script>
  // A page that fails shows up in what the driver prints when a run stalls.
  window.addEventListener('error', (e) => fetch('/page-error/' + encodeURIComponent(e.message)));
  // The echo program's first message, its counterpart of our page-load notice.
  if (!window.__QELVO_INVOKE__) {
    const handlers = window.webkit && window.webkit.messageHandlers;
    if (handlers && handlers.echo) handlers.echo.postMessage('// started');
    else document.dispatchEvent(new CustomEvent('qelvo-echo', { detail: '// started' }));
  }
  fetch('/started');
</script>
<style>html { background: )" +
                     std::string(kPageColour) + R"( }</style>
)") + qelvo::testing::kPageHarness +
         qelvo::bench::kPageTiming + qelvo::bench::kEchoHelpers + R"(<script>
  let call = typeof window.__QELVO_INVOKE__ === 'function'
      ? () => window.__QELVO_INVOKE__('greet', { name: 'World' })
      : () => echoCall(bareEcho);
</script>
)" +
         (protocol_shapes ? std::string(qelvo::bench::kProtocolShapes) +
                                "<script>call = () => viaProperties(window, fullReply);</script>\n"
                          : std::string());
}

std::string bench_page(bool protocol_shapes) {
  return page_head(protocol_shapes) + R"(<script>
  (async () => {
    const calls = )" +
         std::to_string(calls_per_run) + R"(, batch = )" + std::to_string(kBatch) + R"(;
    const first = await call();
    await fetch('/first-reply');
    await report('first', first);

    for (let i = 0; i < 1000; i++) await call();

    // Ours only: the same round trip with a hand-made message and plain
    // callbacks, batch for batch between the real ones, which tells the page
    // scripts' share from the rest.
    let nextRawId = 10;
    const rawCall = () => new Promise((resolve) => {
      const id = nextRawId;
      nextRawId += 2;
      window['_' + id] = (value) => {
        delete window['_' + id];
        resolve(value);
      };
      window.ipc.postMessage('{"cmd":"greet","name":"World","callback":' + id + ',"error":' +
          (id + 1) + '}');
    });
    const rawPerCall = [];

    const perCall = [];
    let sequentialMs = 0;
    for (let b = 0; b < calls / batch; b++) {
      const start = performance.now();
      for (let i = 0; i < batch; i++) await call();
      const end = performance.now();
      sequentialMs += end - start;
      perCall.push((end - start) / batch);
      if (window.ipc) {
        const rawStart = performance.now();
        for (let i = 0; i < batch; i++) await rawCall();
        rawPerCall.push((performance.now() - rawStart) / batch);
      }
    }
    const rawPerCallMs = rawPerCall.length ? middleMean(rawPerCall) : 0;

    // Issuing is the page's own share: the invoke function, the message and
    // the engine's post, before any reply can arrive.
    const concurrentStart = performance.now();
    const issued = Array.from({ length: calls }, call);
    const issueMs = performance.now() - concurrentStart;
    await Promise.all(issued);
    const concurrentMs = performance.now() - concurrentStart;

    await report('times', {
      rawPerCallMs,
      sequentialPerCallMs: middleMean(perCall),
      sequentialMs,
      concurrentMs,
      issueMs,
    });
    await finish();
  })();
</script></head><body>bench</body></html>)";
}

// A realistic load for memory: the page's first 1,000 calls one after the
// other, then 9,000 more, the driver reading the resident size after each
// part while the page waits; then 100 rounds of 100 calls in flight at once.
std::string memory_page(bool protocol_shapes) {
  const int first = calls_per_run / 20, sequential = calls_per_run / 2;
  const int rounds = std::max(1, calls_per_run / 200);
  return page_head(protocol_shapes) + R"(<script>
  (async () => {
    const first = )" +
         std::to_string(first) + ", sequential = " + std::to_string(sequential) +
         ", rounds = " + std::to_string(rounds) + R"(;
    for (let i = 0; i < first; i++) await call();
    await fetch('/resident?after=first');
    for (let i = first; i < sequential; i++) await call();
    await fetch('/resident?after=sequential');
    for (let r = 0; r < rounds; r++) await Promise.all(Array.from({ length: 100 }, call));
    await finish();
  })();
</script></head><body>memory</body></html>)";
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The median over runs of one figure: a member of the run, or a function of
// it.
template <class Run, class Figure>
double median_of(const std::vector<Run>& runs, Figure figure) {
  std::vector<double> values;
  for (const auto& run : runs) values.push_back(std::invoke(figure, run));
  return median(values);
}

// A number member of the flat JSON object the page reported.
double number_in(const std::string& json, const std::string& name) {
  const auto at = json.find("\"" + name + "\":");
  if (at == std::string::npos) return 0;
  return std::strtod(json.c_str() + at + name.size() + 3, nullptr);
}

struct Resident {
  long total_kib = 0;
  long program_kib = 0;  // the program's own process
};

// The process, every process below it and every process of its group (the
// engine's helpers), with one resident figure of each: "VmHWM" the peak so
// far, "VmRSS" the size now.
Resident resident(pid_t root, const std::string& field, bool print = false) {
  const qelvo::testing::ProcessTable table = qelvo::testing::read_process_table();
  std::set<pid_t> roots{root};
  for (const auto& [pid, process] : table) {
    if (process.group == root) roots.insert(pid);
  }
  const std::set<pid_t> members = qelvo::testing::with_descendants(table, roots);
  const std::string prefix = field + ":";
  Resident sum;
  for (const pid_t pid : members) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string name;
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("Name:", 0) == 0) name = line.substr(6);
      if (line.rfind(prefix, 0) == 0) {
        const long kib = std::atol(line.c_str() + prefix.size());
        if (print) std::fprintf(stderr, "  %-24s %8ld KiB\n", name.c_str(), kib);
        sum.total_kib += kib;
        if (pid == root) sum.program_kib = kib;
      }
    }
  }
  return sum;
}

// When the program's mark says the page's first message arrived, in ms
// after `started`; 0 when it wrote none.
double first_message_ms(const std::string& standard_error, Clock::time_point started) {
  const auto at = standard_error.find(qelvo::bench::kStartupMark);
  if (at == std::string::npos) return 0;
  const long long nanoseconds = std::strtoll(
      standard_error.c_str() + at + std::strlen(qelvo::bench::kStartupMark), nullptr, 10);
  const Clock::time_point arrived{std::chrono::nanoseconds(nanoseconds)};
  return std::chrono::duration<double, std::milli>(arrived - started).count();
}

// Our program's start-up marks (shell/startup_marks.h), in their order.
constexpr const char* kStartupPhases[] = {
    "main",
    "settings built",
    "toolkit up",
    "running copy looked up",
    "page scripts built",
    "sandbox answered",
    "web view made",
    "window set up",
    "first request sent",
    "spelling set",
};

// When each phase was first marked, in ms after `started`.
std::map<std::string, double> startup_phases_ms(const std::string& standard_error,
                                                Clock::time_point started) {
  std::map<std::string, double> phases;
  std::istringstream lines(standard_error);
  for (std::string line; std::getline(lines, line);) {
    constexpr std::string_view kPrefix = "startup-phase ";
    const auto last_space = line.rfind(' ');
    if (line.rfind(kPrefix, 0) != 0 || last_space <= kPrefix.size()) continue;
    const std::string phase = line.substr(kPrefix.size(), last_space - kPrefix.size());
    const Clock::time_point at{std::chrono::nanoseconds(std::stoll(line.substr(last_space + 1)))};
    phases.emplace(phase, std::chrono::duration<double, std::milli>(at - started).count());
  }
  return phases;
}

struct RunFigures {
  std::map<std::string, double> phases_ms;
  double to_first_paint_ms = 0;
  double to_first_message_ms = 0;
  double to_first_script_ms = 0;
  double to_first_reply_ms = 0;
  double sequential_per_call_us = 0;
  double raw_per_call_us = 0;
  double sequential_per_second = 0;
  double concurrent_mean_us = 0;
  double concurrent_per_second = 0;
  double issue_us = 0;
  double peak_resident_mib = 0;
  double program_resident_mib = 0;
};

// The realistic load's figures, program and engine processes together.
struct MemoryFigures {
  double after_first_mib = 0;       // resident after the first 1,000 calls
  double after_sequential_mib = 0;  // resident after 10,000
  double in_flight_peak_mib = 0;    // the peak, 100 calls in flight at the end
};

// The programs run: ours, and the minimal echo program bare, with the
// engine's web process sandbox (ours runs in it wherever it can start), and
// with every engine feature that ours turns on (minimal_shell.cpp).
// The last two are the bare and the same-work program whose page calls in our
// protocol's own shapes (page_head).
enum class Program {
  kOurs,
  kMinimal,
  kMinimalSandboxed,
  kMinimalSameWork,
  kMinimalProtocol,
  kMinimalSameWorkProtocol
};

bool calls_in_protocol_shapes(Program program) {
  return program == Program::kMinimalProtocol || program == Program::kMinimalSameWorkProtocol;
}

const char* name_of(Program program) {
  switch (program) {
    case Program::kOurs:
      return "ours";
    case Program::kMinimal:
      return "minimal";
    case Program::kMinimalSandboxed:
      return "minimal, sandboxed";
    case Program::kMinimalSameWork:
      return "minimal, same work";
    case Program::kMinimalProtocol:
      return "minimal, the protocol's shapes";
    case Program::kMinimalSameWorkProtocol:
      return "minimal, same work, the protocol's shapes";
  }
  return "";
}

class Bench {
 public:
  bool ready() const { return display_.ready(); }

  // With `startup_only`, the program is stopped as soon as the page has its
  // first reply.
  std::optional<RunFigures> run(Program which, bool startup_only = false) {
    return in_fresh_home(
        [&](const std::filesystem::path& home) { return run_in(which, startup_only, home); });
  }

  std::optional<MemoryFigures> memory(Program which) {
    return in_fresh_home([&](const std::filesystem::path& home) { return memory_in(which, home); });
  }

  // The protocol's shapes, each timed against the bare echo in the minimal
  // program: shape name → microseconds per call.
  std::optional<std::map<std::string, std::string>> protocol_costs() {
    return in_fresh_home([&](const std::filesystem::path& home)
                             -> std::optional<std::map<std::string, std::string>> {
      const std::string page = qelvo::bench::protocol_costs_page();
      LoopbackServer server(QELVO_BENCH_PORT, [&](const HttpRequest& request) {
        if (request.path() == "/") return HttpResponse{200, "text/html; charset=utf-8", page};
        return HttpResponse{200, "text/plain", "ok"};
      });
      ChildProcess minimal(QELVO_MINIMAL_SHELL, {address()}, environment(home));
      if (!server.listening() || !server.wait_for("/done", std::chrono::seconds(300))) {
        std::fprintf(stderr, "the protocol page did not finish\n");
        return std::nullopt;
      }
      return qelvo::testing::page_reports(server);
    });
  }

 private:
  template <typename Work>
  auto in_fresh_home(Work work) -> decltype(work(std::filesystem::path{})) {
    char home_template[] = "/tmp/qelvo-bench-XXXXXX";
    if (!mkdtemp(home_template)) return std::nullopt;
    const std::filesystem::path home = home_template;
    auto result = work(home);
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
  }

  static std::string address() {
    return "http://127.0.0.1:" + std::to_string(QELVO_BENCH_PORT) + "/";
  }

  std::map<std::string, std::string> environment(const std::filesystem::path& home) const {
    return qelvo::testing::program_environment(display_.name(), home);
  }

  std::unique_ptr<ChildProcess> launch(Program which, const std::filesystem::path& home) const {
    std::vector<std::string> arguments;
    if (which != Program::kOurs) arguments.push_back(address());
    if (which == Program::kMinimalSandboxed) arguments.push_back("--sandbox");
    if (which == Program::kMinimalSameWork || which == Program::kMinimalSameWorkProtocol) {
      arguments.push_back("--same-work");
    }
    auto variables = environment(home);
    // Our program marks its start-up phases only when asked to.
    variables["QELVO_STARTUP_MARKS"] = "1";
    return std::make_unique<ChildProcess>(
        which == Program::kOurs ? QELVO_BENCH_PROGRAM : QELVO_MINIMAL_SHELL, arguments, variables);
  }

  std::optional<RunFigures> run_in(Program which, bool startup_only,
                                   const std::filesystem::path& home) {
    std::mutex mutex;
    std::map<std::string, Clock::time_point> first_seen;
    const std::string page = bench_page(calls_in_protocol_shapes(which));
    LoopbackServer server(QELVO_BENCH_PORT, [&](const HttpRequest& request) {
      {
        std::lock_guard lock(mutex);
        first_seen.emplace(request.path(), Clock::now());
      }
      if (request.path() == "/") return HttpResponse{200, "text/html; charset=utf-8", page};
      if (request.path() == "/favicon.ico") return HttpResponse{404, "text/plain", ""};
      return HttpResponse{200, "text/plain", "ok"};
    });
    if (!server.listening()) {
      std::fprintf(stderr, "port %d is taken\n", QELVO_BENCH_PORT);
      return std::nullopt;
    }

    const Clock::time_point started = Clock::now();
    const auto program = launch(which, home);
    const auto limit = std::chrono::seconds(startup_only ? 60 : 300);
    RunFigures figures;
    if (startup_only) {
      const auto painted = first_paint(which == Program::kOurs ? "QelvoChat" : "Minimal", limit);
      if (painted) {
        figures.to_first_paint_ms =
            std::chrono::duration<double, std::milli>(*painted - started).count();
      }
    }
    if (!server.wait_for(startup_only ? "/first-reply" : "/done", limit)) {
      std::fprintf(stderr, "%s did not finish (%s); the page reached:", name_of(which),
                   program->running() ? "still running" : "ended");
      {
        std::lock_guard lock(mutex);
        for (const auto& [path, when] : first_seen) std::fprintf(stderr, " %s", path.c_str());
      }
      std::fprintf(stderr, "\n%s\n", program->standard_error().c_str());
      return std::nullopt;
    }

    const auto since_start = [&](const std::string& path) {
      std::lock_guard lock(mutex);
      const auto seen = first_seen.find(path);
      if (seen == first_seen.end()) return 0.0;
      return std::chrono::duration<double, std::milli>(seen->second - started).count();
    };
    figures.to_first_script_ms = since_start("/started");
    figures.to_first_reply_ms = since_start("/first-reply");
    figures.to_first_message_ms = first_message_ms(program->standard_error(), started);
    figures.phases_ms = startup_phases_ms(program->standard_error(), started);
    if (startup_only) return figures;

    const Resident peak = resident(program->pid(), "VmHWM", true);
    figures.peak_resident_mib = peak.total_kib / 1024.0;
    figures.program_resident_mib = peak.program_kib / 1024.0;

    const auto reports = qelvo::testing::page_reports(server);
    const auto times = reports.find("times");
    if (times == reports.end()) return std::nullopt;
    const double per_call_ms = number_in(times->second, "sequentialPerCallMs");
    const double sequential_ms = number_in(times->second, "sequentialMs");
    const double concurrent_ms = number_in(times->second, "concurrentMs");
    figures.sequential_per_call_us = per_call_ms * 1000;
    figures.raw_per_call_us = number_in(times->second, "rawPerCallMs") * 1000;
    figures.sequential_per_second = sequential_ms > 0 ? calls_per_run / (sequential_ms / 1000) : 0;
    figures.concurrent_mean_us = concurrent_ms * 1000 / calls_per_run;
    figures.concurrent_per_second = concurrent_ms > 0 ? calls_per_run / (concurrent_ms / 1000) : 0;
    figures.issue_us = number_in(times->second, "issueMs") * 1000 / calls_per_run;
    return figures;
  }

  // When the window titled `title` first shows the page's colour at its
  // centre: the page's own pixels on the screen, the same mark for both
  // programs, read from outside.
  std::optional<Clock::time_point> first_paint(const std::string& title,
                                               std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    std::optional<qelvo::testing::WindowGeometry> window;
    while (!window && Clock::now() < deadline) {
      window = display_.wait_for_window(title, std::chrono::seconds(1));
    }
    while (window && Clock::now() < deadline) {
      const auto pixel = display_.pixel(window->id, window->width / 2, window->height / 2);
      if (pixel && std::equal(pixel->begin(), pixel->end(), kPageRgb)) return Clock::now();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
  }

  std::optional<MemoryFigures> memory_in(Program which, const std::filesystem::path& home) {
    const std::string page = memory_page(calls_in_protocol_shapes(which));
    std::atomic<pid_t> program_pid{-1};
    std::mutex mutex;
    std::map<std::string, long> resident_kib;  // by the page's "after"
    LoopbackServer server(QELVO_BENCH_PORT, [&](const HttpRequest& request) {
      if (request.path() == "/") return HttpResponse{200, "text/html; charset=utf-8", page};
      if (request.path() == "/resident") {
        // The page waits for this answer, so nothing of it runs meanwhile.
        const long kib = resident(program_pid, "VmRSS", true).total_kib;
        std::lock_guard lock(mutex);
        resident_kib[request.query()] = kib;
      }
      return HttpResponse{200, "text/plain", "ok"};
    });
    if (!server.listening()) return std::nullopt;
    const auto program = launch(which, home);
    program_pid = program->pid();
    if (!server.wait_for("/done", std::chrono::seconds(300))) {
      std::fprintf(stderr, "%s did not finish the memory page\n", name_of(which));
      return std::nullopt;
    }
    MemoryFigures figures;
    figures.in_flight_peak_mib =
        resident(program->pid(), "VmHWM", print_processes).total_kib / 1024.0;
    std::lock_guard lock(mutex);
    figures.after_first_mib = resident_kib["after=first"] / 1024.0;
    figures.after_sequential_mib = resident_kib["after=sequential"] / 1024.0;
    return figures;
  }

  qelvo::testing::VirtualDisplay display_;
};

void row(const std::string& figure, double ours, double baseline, const std::string& unit,
         const std::string& target) {
  if (baseline <= 0) {  // a figure the baseline has no counterpart of
    std::printf("ROW\t%s\t%.2f %s\t-\t-\t%s\n", figure.c_str(), ours, unit.c_str(), target.c_str());
    return;
  }
  std::printf("ROW\t%s\t%.2f %s\t%.2f %s\t%.3f\t%s\n", figure.c_str(), ours, unit.c_str(), baseline,
              unit.c_str(), ours / baseline, target.c_str());
}

}  // namespace

// The memory load's rows against the same-work program, whose page calls
// either like the bare echo or in our protocol's own shapes.
void memory_rows(const std::map<Program, std::vector<MemoryFigures>>& loads) {
  const auto against = [&](double MemoryFigures::*member, Program baseline) {
    return std::pair{median_of(loads.at(Program::kOurs), member),
                     median_of(loads.at(baseline), member)};
  };
  char difference[64];
  for (const auto& [baseline, name] :
       {std::pair{Program::kMinimalSameWork, "the minimal program doing the same work"},
        std::pair{Program::kMinimalSameWorkProtocol,
                  "the same, its page calling in the protocol's shapes (callbacks as window "
                  "properties, the full reply script)"}}) {
    const auto [ours, base] = against(&MemoryFigures::in_flight_peak_mib, baseline);
    std::snprintf(difference, sizeof difference, "<= +3 MiB (is %+.1f MiB)", ours - base);
    row(std::string("memory: peak resident, 100 calls in flight, against ") + name, ours, base,
        "MiB", difference);
    for (const auto& [figure, member] :
         {std::pair{"after the first 1,000 calls", &MemoryFigures::after_first_mib},
          std::pair{"after 10,000", &MemoryFigures::after_sequential_mib}}) {
      const auto [ours_now, base_now] = against(member, baseline);
      std::snprintf(difference, sizeof difference, "(is %+.1f MiB)", ours_now - base_now);
      row(std::string("memory: resident ") + figure + ", against " + name, ours_now, base_now,
          "MiB", difference);
    }
  }
}

// `qelvo_engine_bench memory [runs]`: the realistic memory load alone, ours
// and the same-work program calling either way in turn, each process's peak
// on standard error.
int memory_only(Bench& bench, int runs) {
  print_processes = true;
  std::map<Program, std::vector<MemoryFigures>> loads;
  for (int i = 0; i < runs; ++i) {
    for (const Program which :
         {Program::kOurs, Program::kMinimalSameWork, Program::kMinimalSameWorkProtocol}) {
      std::fprintf(stderr, "%s, memory run %d:\n", name_of(which), i + 1);
      auto figures = bench.memory(which);
      if (!figures) return 1;
      loads[which].push_back(*figures);
    }
  }
  memory_rows(loads);
  return 0;
}

int main(int argc, char** argv) {
  const bool memory_alone = argc > 1 && std::string_view(argv[1]) == "memory";
  if (memory_alone) {
    --argc;
    ++argv;
  }
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  if (argc > 2) calls_per_run = std::max(kBatch, std::atoi(argv[2]) / kBatch * kBatch);
  Bench bench;
  if (!bench.ready()) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  if (memory_alone) return memory_only(bench, runs);
  std::map<Program, std::vector<RunFigures>> full_runs;
  for (int i = 0; i < runs; ++i) {
    // Alternating, so that a slow moment of the machine hits all of them.
    for (const Program which : {Program::kOurs, Program::kMinimal, Program::kMinimalProtocol}) {
      auto figures = bench.run(which);
      if (!figures) return 1;
      std::fprintf(stderr, "%s run %d: first script %.0f ms, first reply %.0f ms, %.1f us/call\n",
                   name_of(which), i + 1, figures->to_first_script_ms, figures->to_first_reply_ms,
                   figures->sequential_per_call_us);
      full_runs[which].push_back(*figures);
    }
  }
  const auto& ours = full_runs[Program::kOurs];
  const auto& minimal = full_runs[Program::kMinimal];
  std::map<Program, std::vector<MemoryFigures>> loads;
  for (int i = 0; i < runs; ++i) {
    for (const Program which : {Program::kOurs, Program::kMinimal, Program::kMinimalSameWork,
                                Program::kMinimalSameWorkProtocol}) {
      auto figures = bench.memory(which);
      if (!figures) return 1;
      loads[which].push_back(*figures);
    }
  }
  const auto& ours_memory = loads[Program::kOurs];
  const auto& minimal_memory = loads[Program::kMinimal];
  // Start-up varies most from run to run, and a run of it is short.
  std::map<Program, std::vector<RunFigures>> starts;
  for (int i = 0; i < 4 * runs; ++i) {
    for (const Program which : {Program::kOurs, Program::kMinimal, Program::kMinimalSandboxed,
                                Program::kMinimalSameWork}) {
      auto figures = bench.run(which, true);
      if (!figures) return 1;
      starts[which].push_back(*figures);
    }
  }
  const auto protocol = bench.protocol_costs();
  if (!protocol) return 1;
  const auto both = [&](const std::string& figure, double RunFigures::*member,
                        const std::string& unit, const std::string& target) {
    row(figure, median_of(ours, member), median_of(minimal, member), unit, target);
  };
  const auto shape = [&](const std::string& name) {
    const auto found = protocol->find(name);
    return found == protocol->end() ? 0.0 : std::strtod(found->second.c_str(), nullptr);
  };
  both("engine: greet round trip, sequential, per call", &RunFigures::sequential_per_call_us, "us",
       "");
  // The protocol's floor: the echo with both shapes that the protocol fixes,
  // scaled to this run's echo by their ratio in the minimal program.
  const double floor_ratio = shape("bare") > 0 ? shape("protocolFloor") / shape("bare") : 0;
  row("engine: the same, against the protocol's floor (callbacks on window, full reply script)",
      median_of(ours, &RunFigures::sequential_per_call_us),
      median_of(minimal, &RunFigures::sequential_per_call_us) * floor_ratio, "us", "<= 1.05");
  row("engine: the same without the page scripts (hand-made message), per call",
      median_of(ours, &RunFigures::raw_per_call_us),
      median_of(minimal, &RunFigures::sequential_per_call_us), "us", "(where the time goes)");
  both("engine: greet round trip, sequential, calls per second", &RunFigures::sequential_per_second,
       "/s", "");
  both("engine: greet round trip, 20,000 at once, mean per call", &RunFigures::concurrent_mean_us,
       "us", "");
  both("engine: greet round trip, 20,000 at once, calls per second",
       &RunFigures::concurrent_per_second, "/s", ">= 0.85");
  // Against the echo whose page calls in the protocol's shapes: what is left
  // is the shell's own.
  for (const auto& [figure, member] :
       {std::pair{"sequential, per call", &RunFigures::sequential_per_call_us},
        std::pair{"20,000 at once, calls per second", &RunFigures::concurrent_per_second}}) {
    row(std::string("engine: greet round trip, ") + figure +
            ", against the echo calling in the protocol's shapes",
        median_of(ours, member), median_of(full_runs[Program::kMinimalProtocol], member),
        member == &RunFigures::sequential_per_call_us ? "us" : "/s", "(where the time goes)");
  }
  both("engine: issuing those 20,000 calls in the page, per call", &RunFigures::issue_us, "us",
       "<= 1.3");
  const auto& ours_starts = starts[Program::kOurs];
  const auto& minimal_starts = starts[Program::kMinimal];
  const auto& same_work_starts = starts[Program::kMinimalSameWork];
  row("start-up: process start to the page-load notice arriving, against the minimal program "
      "doing the same work (baseline: first message)",
      median_of(ours_starts, &RunFigures::to_first_message_ms),
      median_of(same_work_starts, &RunFigures::to_first_message_ms), "ms", "<= 1.03");
  row("start-up: the same, against the bare minimal program",
      median_of(ours_starts, &RunFigures::to_first_message_ms),
      median_of(minimal_starts, &RunFigures::to_first_message_ms), "ms", "(the engine's features)");
  row("start-up: the same, against the minimal program in the engine's sandbox",
      median_of(ours_starts, &RunFigures::to_first_message_ms),
      median_of(starts[Program::kMinimalSandboxed], &RunFigures::to_first_message_ms), "ms",
      "(the engine's features)");
  row("start-up: process start to the page's first pixels on the screen, against the same work",
      median_of(ours_starts, &RunFigures::to_first_paint_ms),
      median_of(same_work_starts, &RunFigures::to_first_paint_ms), "ms", "");
  // Where our own start-up goes, phase by phase, before the first request,
  // beside the minimal program doing the same work where it has the phase.
  for (const char* phase : kStartupPhases) {
    const auto at = [&](const RunFigures& run) {
      const auto found = run.phases_ms.find(phase);
      return found == run.phases_ms.end() ? 0.0 : found->second;
    };
    row(std::string("start-up, phase by phase: process start to \"") + phase + "\"",
        median_of(ours_starts, at), median_of(same_work_starts, at), "ms", "(where the time goes)");
  }
  row("start-up: process start to the page's first script",
      median_of(ours_starts, &RunFigures::to_first_script_ms),
      median_of(minimal_starts, &RunFigures::to_first_script_ms), "ms", "");
  row("start-up: process start to the first reply in the page",
      median_of(ours_starts, &RunFigures::to_first_reply_ms),
      median_of(minimal_starts, &RunFigures::to_first_reply_ms), "ms", "");
  for (const auto& [name, figure] : std::vector<std::pair<std::string, std::string>>{
           {"protocolFloor", "both of the next two together (the protocol's floor)"},
           {"windowProperties", "callbacks as window properties, not a Map"},
           {"fullReplyScript", "the reply script's if/else form, not a bare call"},
           {"longerMessage", "a message 80 bytes longer"},
           {"prototypeProperties", "callbacks on the window's prototype, not a Map"}}) {
    row("protocol, in the minimal program, per call: " + figure, shape(name), shape("bare"), "us",
        "(where the time goes)");
  }
  const double ours_mib = median_of(ours, &RunFigures::peak_resident_mib);
  const double minimal_mib = median_of(minimal, &RunFigures::peak_resident_mib);
  char difference[64];
  std::snprintf(difference, sizeof difference, "is %+.1f MiB", ours_mib - minimal_mib);
  row("memory: peak resident, program and engine processes", ours_mib, minimal_mib, "MiB",
      difference);
  both("memory: peak resident, the program's own process", &RunFigures::program_resident_mib, "MiB",
       "");
  const double ours_in_flight = median_of(ours_memory, &MemoryFigures::in_flight_peak_mib);
  const double minimal_in_flight = median_of(minimal_memory, &MemoryFigures::in_flight_peak_mib);
  row("memory: peak resident, 100 calls in flight, program and engine processes, against the "
      "bare minimal program",
      ours_in_flight, minimal_in_flight, "MiB", "(the engine's features)");
  memory_rows(loads);
  // Growth is a difference, so it is taken run by run before the median.
  const auto growth = [](const MemoryFigures& run) {
    return run.after_sequential_mib - run.after_first_mib;
  };
  const double ours_growth = median_of(ours_memory, growth);
  const double minimal_growth = median_of(minimal_memory, growth);
  std::printf("ROW\t%s\t%+.2f MiB\t%+.2f MiB\t-\t%s\n",
              "memory: resident growth from call 1,000 to call 10,000, program and engine "
              "processes",
              ours_growth, minimal_growth, "no growth");
  return 0;
}
