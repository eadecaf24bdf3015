// The bridge's native hot paths, each beside the floor that the JSON library
// alone needs for the same texts, so that the table shows our overhead as a
// ratio. Windows here are stand-ins whose pages only count the scripts they
// are given.
//
// Prints Google Benchmark's own report, then one "ROW" line per figure for
// scripts/bench.sh to lay out.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bridge/app_command.h"
#include "bridge/bridge_message.h"
#include "bridge/events/event_hub.h"
#include "bridge/events/event_scripts.h"
#include "bridge/modules/module_request.h"
#include "bridge/names.h"
#include "bridge/page_bridge.h"
#include "bridge/reply.h"
#include "settings/app_settings.h"
#include "shell/file_scope.h"
#include "shell/label.h"
#include "shell/window.h"
#include "support/fake_native_window.h"
#include "support/regex/regex.h"
#include "support/unicode/unicode.h"
#include "support/url/url.h"

namespace qelvo::bench {
namespace {

// A page that keeps only the count and the last script it was given, so
// that recording costs the same whatever the run length.
class CountingPage : public qelvo::testing::FakeNativeWindow {
 public:
  size_t evaluated = 0;
  std::string last;

  void evaluate_script(const std::string& script) override {
    ++evaluated;
    last = script;
  }
};

// Owner and host in one; the benchmark thread is the UI thread and posted
// work runs at once.
class BenchProgram : public shell::WindowOwner, public bridge::BridgeHost {
 public:
  BenchProgram() : settings_(build_app_settings("https://chat.qelvo.com/").value()) {}

  std::shared_ptr<shell::Window> open(const std::string& label) {
    auto window = std::make_shared<shell::Window>(*this, label);
    auto page = std::make_unique<CountingPage>();
    pages_.push_back(page.get());
    window->attach(std::move(page));
    // The service's page, as the window layer reports it once loaded: the
    // bridge answers only the document it knows to be shown.
    qelvo::testing::show_document(*window, "https://chat.qelvo.com/");
    windows_.push_back(window);
    return window;
  }
  CountingPage& page(size_t index = 0) { return *pages_.at(index); }

  bool on_ui_thread() const override { return true; }
  bool post(std::function<void()> task) override { return post_to_ui(std::move(task)); }
  shell::FileScope& file_scope() override { return scope_; }
  void window_gone(shell::Window&) override {}
  void page_message(shell::Window&, std::string) override {}

  const AppSettings& settings() const override { return *settings_; }
  std::shared_ptr<shell::Window> find_window(std::string_view label) const override {
    for (const auto& window : windows_) {
      if (window->label() == label) return window;
    }
    return nullptr;
  }
  std::vector<std::shared_ptr<shell::Window>> windows() const override { return windows_; }
  bool post_to_ui(std::function<void()> task) override {
    task();
    return true;
  }
  void spawn(std::function<void()> task) override { task(); }
  Result<void, std::string> open_external(const std::string&,
                                          const std::optional<std::string>&) override {
    return {};
  }

 private:
  SharedSettings settings_;
  shell::FileScope scope_;
  std::vector<CountingPage*> pages_;
  std::vector<std::shared_ptr<shell::Window>> windows_;
};

const std::string kGreetMessage =
    R"({"cmd":"greet","name":"World","callback":3735928559,"error":3405691582})";
const std::string kGreeting = "Hello, World! You've been greeted from C++!";

const std::string kWindowQueryMessage =
    std::string(R"({"cmd":"qelvo",")") + bridge::kModuleField +
    R"(":"Window","message":{"cmd":"manage","data":{"label":"main","cmd":{"type":"innerSize"}}},)"
    R"("callback":3735928559,"error":3405691582})";

// An object of chat-like records whose compact text is about `bytes` long.
json::Value object_of_size(size_t bytes) {
  json::Value items = json::Value::array();
  for (size_t i = 0, size = 0; size + 40 < bytes; ++i) {
    json::Value item = json::Value::object();
    item["id"] = i;
    item["role"] = i % 2 ? "assistant" : "user";
    item["text"] = "It's a \"quoted\" line\\ with some text, naïve café " + std::to_string(i);
    item["score"] = 0.5 + static_cast<double>(i) / 7;
    item["done"] = i % 3 == 0;
    size += json::to_string(item).size() + 1;
    items.push_back(std::move(item));
  }
  json::Value object = json::Value::object();
  object["kind"] = "history";
  object["items"] = std::move(items);
  return object;
}

json::Value string_of_size(size_t bytes) {
  const std::string piece = "A line with \"quotes\", a tab\tand naïve UTF-8 text.\n";
  std::string text;
  text.reserve(bytes);
  while (text.size() + piece.size() <= bytes) text += piece;
  text.append(bytes - text.size(), 'x');
  return json::Value(std::move(text));
}

// The escaping pass the large-reply form needs, written the plain way: the
// floor against which our reply script is judged.
std::string escape_pass(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (const char c : text) {
    if (c == '\'' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// --- the benchmarks ---------------------------------------------------------

void greet_path(benchmark::State& state) {
  BenchProgram program;
  const auto window = program.open("main");
  bridge::PageBridge bridge(program);
  bridge.set_app_command_handler(bridge::handle_app_command);
  for (auto _ : state) bridge.handle_page_message(window, kGreetMessage);
  if (program.page().last.find(kGreeting) == std::string::npos) state.SkipWithError("no greeting");
}

void greet_floor(benchmark::State& state) {
  for (auto _ : state) {
    auto parsed = json::Value::parse(kGreetMessage);
    benchmark::DoNotOptimize(parsed);
    auto text = json::Value(kGreeting).dump();
    benchmark::DoNotOptimize(text);
  }
}

void reply_script(benchmark::State& state, const json::Value& value) {
  for (auto _ : state) {
    auto script = bridge::reply_script(3735928559u, value);
    benchmark::DoNotOptimize(script);
  }
}

// One serialisation, plus one escaping pass for the texts that take the
// JSON.parse form.
void reply_floor(benchmark::State& state, const json::Value& value) {
  const bool escaped = value.is_structured() && value.dump().size() > 10 * 1024;
  for (auto _ : state) {
    auto text = value.dump();
    if (escaped) text = escape_pass(text);
    benchmark::DoNotOptimize(text);
  }
}

void window_query_decoding(benchmark::State& state) {
  for (auto _ : state) {
    auto message = bridge::parse_bridge_message(kWindowQueryMessage);
    message.value().payload["module"] = *message.value().module;
    auto request = bridge::decode_module_request(message.value().payload);
    benchmark::DoNotOptimize(request);
  }
}

void window_query_floor(benchmark::State& state) {
  for (auto _ : state) {
    auto parsed = json::Value::parse(kWindowQueryMessage);
    benchmark::DoNotOptimize(parsed);
  }
}

const json::Value kResizePayload = json::Value::parse(R"({"width":1280,"height":800})");

void delivery_script(benchmark::State& state) {
  for (auto _ : state) {
    auto script = bridge::delivery_script(
        "__QELVO_DELIVER__", bridge::EventData::make("qelvo://resize", "main", kResizePayload));
    benchmark::DoNotOptimize(script);
  }
}

void payload_floor(benchmark::State& state) {
  for (auto _ : state) {
    auto text = kResizePayload.dump();
    benchmark::DoNotOptimize(text);
  }
}

void emit_to_100_listeners(benchmark::State& state) {
  BenchProgram program;
  const auto window = program.open("main");
  bridge::EventHub hub(program);
  hub.attach(window);
  for (uint64_t handler = 1; handler <= 100; ++handler) {
    if (!hub.run(bridge::ListenCommand{"chat", std::nullopt, handler}, window,
                 window->document().id)) {
      state.SkipWithError("listen failed");
      return;
    }
  }
  const bridge::EventCommand emit =
      bridge::EmitCommand{"chat", std::nullopt, json::Value::parse(R"({"text":"hi","n":1})")};
  const size_t before = program.page().evaluated;
  for (auto _ : state) {
    auto done = hub.run(emit, window, window->document().id);
    benchmark::DoNotOptimize(done);
  }
  if (program.page().evaluated - before != static_cast<size_t>(state.iterations())) {
    state.SkipWithError("expected one delivery script per emit");
  }
}

void emit_floor(benchmark::State& state) {
  const json::Value payload = json::Value::parse(R"({"text":"hi","n":1})");
  for (auto _ : state) {
    auto text = payload.dump();
    benchmark::DoNotOptimize(text);
  }
}

constexpr int kSizeChanges = 10'000;

// Returns how many scripts the page was given.
size_t size_changes_without_listener(BenchProgram& program,
                                     const std::shared_ptr<shell::Window>& window) {
  const size_t before = program.page().evaluated;
  for (uint32_t i = 0; i < kSizeChanges; ++i) {
    window->on_change(shell::SizeChanged{{1280 + i % 64, 800}});
  }
  return program.page().evaluated - before;
}

void size_changes(benchmark::State& state) {
  BenchProgram program;
  const auto window = program.open("main");
  bridge::EventHub hub(program);
  hub.attach(window);
  for (auto _ : state) {
    const size_t scripts = size_changes_without_listener(program, window);
    if (scripts != 0) state.SkipWithError("a size change without listener evaluated a script");
  }
}

void app_settings(benchmark::State& state) {
  for (auto _ : state) {
    auto settings = build_app_settings("https://chat.qelvo.com/");
    benchmark::DoNotOptimize(settings);
  }
}

// The text facts the bridge asks per message: event names and labels of
// several scripts (one beyond the first plane), the open pattern on an
// address with an international host, "with" lower-casing, and host parsing.
void text_facts(benchmark::State& state) {
  const std::string names[] = {"main", "my-event:ready/2", "\u7A97\u53E3_\u0661\u0662",
                               "\u0421\u043E\u0431\u044B\u0442\u0438\u0435",
                               "\U00010400\U0001D7CE-x"};
  const auto pattern = Regex::compile(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)");
  for (auto _ : state) {
    size_t passed = 0;
    for (const std::string& name : names) passed += shell::is_valid_label(name) ? 1 : 0;
    passed += pattern->search("https://\u00FCber.example/a?b=c") ? 1 : 0;
    benchmark::DoNotOptimize(passed);
    auto lowered = unicode::to_lower("Google Chrome \u0130\u039F\u03A3");
    benchmark::DoNotOptimize(lowered);
  }
}

void host_parsing(benchmark::State& state) {
  const std::string hosts[] = {"chat.qelvo.com", "B\u00FCcher.example",
                               "\u4F8B\u3048.\u30C6\u30B9\u30C8", "xn--bcher-kva.example"};
  for (auto _ : state) {
    for (const std::string& host : hosts) {
      auto parsed = url::parse_host(host);
      benchmark::DoNotOptimize(parsed);
    }
  }
}

// --- the table --------------------------------------------------------------

// Keeps the median of each benchmark's repetitions, in nanoseconds of CPU
// time: the machines this runs on are shared, and none of these paths waits.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal: the library's flag does not reach a reporter
  // of one's own, and a colour code in front of a row hides it from scripts.
  CollectingReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

  std::map<std::string, double> median_ns;
  // Benchmarks whose own check failed: their figure would time the wrong path.
  std::vector<std::string> failed;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.error_occurred) failed.push_back(run.run_name.function_name);
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        median_ns[run.run_name.function_name] =
            run.GetAdjustedCPUTime() * multiplier(run.time_unit) / 1e-9;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

 private:
  static double multiplier(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kSecond:
        return 1;
      case benchmark::kMillisecond:
        return 1e-3;
      case benchmark::kMicrosecond:
        return 1e-6;
      default:
        return 1e-9;
    }
  }
};

std::string duration(double ns) {
  char text[32];
  if (ns >= 1e6) {
    std::snprintf(text, sizeof text, "%.3f ms", ns / 1e6);
  } else if (ns >= 1e3) {
    std::snprintf(text, sizeof text, "%.2f us", ns / 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.0f ns", ns);
  }
  return text;
}

}  // namespace
}  // namespace qelvo::bench

int main(int argc, char** argv) {
  using namespace qelvo;
  using namespace qelvo::bench;

  const json::Value object_1k = object_of_size(1024);
  const json::Value object_20k = object_of_size(20 * 1024);
  const json::Value object_1m = object_of_size(1024 * 1024);
  const json::Value string_1m = string_of_size(1024 * 1024);

  struct Pair {
    std::string figure;
    std::string ours;
    std::string floor;  // empty: no floor, the target is absolute
    std::string target;
  };
  std::vector<Pair> pairs;
  const auto add = [](const std::string& name, auto function) {
    benchmark::RegisterBenchmark(name.c_str(), function)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
  };
  const auto pair = [&](const std::string& figure, const std::string& key, auto ours, auto floor,
                        const std::string& target) {
    add(key + "/ours", ours);
    if (floor) add(key + "/floor", *floor);
    pairs.push_back({figure, key + "/ours", floor ? key + "/floor" : "", target});
  };
  using Fn = std::function<void(benchmark::State&)>;
  const std::optional<Fn> none;

  pair("native: greet, message text to reply script (floor: parse + dump)", "greet", Fn(greet_path),
       std::optional<Fn>(greet_floor), "<= 2.0");
  const auto reply = [&](const std::string& figure, const std::string& key,
                         const json::Value& value, const std::string& target) {
    pair(figure, key, Fn([&value](benchmark::State& s) { reply_script(s, value); }),
         std::optional<Fn>([&value](benchmark::State& s) { reply_floor(s, value); }), target);
  };
  reply("native: reply script, 1 KB object (floor: dump)", "reply_1k_object", object_1k, "");
  reply("native: reply script, 20 KB object (floor: dump + escape)", "reply_20k_object", object_20k,
        "");
  reply("native: reply script, 1 MB object (floor: dump + escape)", "reply_1m_object", object_1m,
        "<= 1.5");
  reply("native: reply script, 1 MB string (floor: dump)", "reply_1m_string", string_1m, "");
  pair("native: Window query, message text to decoded request (floor: parse)", "window_query",
       Fn(window_query_decoding), std::optional<Fn>(window_query_floor), "");
  pair("native: event delivery script (floor: payload dump)", "delivery_script",
       Fn(delivery_script), std::optional<Fn>(payload_floor), "");
  pair("native: emit to a page with 100 listeners (floor: payload dump)", "emit_100_listeners",
       Fn(emit_to_100_listeners), std::optional<Fn>(emit_floor), "");
  pair("native: 10,000 size changes, no page listener", "size_changes_10k", Fn(size_changes), none,
       "");
  pair("native: text facts (labels, open pattern, lower-casing)", "text_facts", Fn(text_facts),
       none, "");
  pair("native: host parsing, 4 hosts (2 international)", "host_parsing", Fn(host_parsing), none,
       "");
  pair("start-up: build AppSettings", "app_settings", Fn(app_settings), none, "< 1 ms");

  benchmark::Initialize(&argc, argv);
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (!reporter.failed.empty()) {
    for (const auto& name : reporter.failed) std::fprintf(stderr, "%s failed\n", name.c_str());
    return 1;
  }

  for (const auto& [figure, ours_key, floor_key, target] : pairs) {
    const auto ours = reporter.median_ns.find(ours_key);
    if (ours == reporter.median_ns.end()) continue;  // filtered out
    const auto floor = reporter.median_ns.find(floor_key);
    if (floor == reporter.median_ns.end()) {
      std::printf("ROW\t%s\t%s\t-\t-\t%s\n", figure.c_str(), duration(ours->second).c_str(),
                  target.c_str());
    } else {
      std::printf("ROW\t%s\t%s\t%s\t%.3f\t%s\n", figure.c_str(), duration(ours->second).c_str(),
                  duration(floor->second).c_str(), ours->second / floor->second, target.c_str());
    }
  }

  // Counted, not timed: what the page is given for size changes nobody hears.
  BenchProgram program;
  const auto window = program.open("main");
  bridge::EventHub hub(program);
  hub.attach(window);
  std::printf(
      "ROW\tnative: scripts evaluated for 10,000 size changes, no page listener\t%zu\t-\t-\t"
      "0\n",
      size_changes_without_listener(program, window));
  return 0;
}
