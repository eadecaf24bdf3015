// Pushes a long mixed stream of page messages through the bridge over
// stand-in windows and reports resident memory: after warm-up it must stay
// flat, since a finished request leaves nothing behind.
//
//   bridge_soak [messages]     (default 1,000,000)
// Prints one line of figures; exits 1 when memory grew by 5 % or more after
// warm-up, or when a message was not answered as it should be.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bridge/app_command.h"
#include "bridge/names.h"
#include "bridge/scripts/page_scripts.h"
#include "script_shapes.h"
#include "stand_ins.h"

using namespace qelvo;
using namespace qelvo::robustness;

namespace {

// Sends a repeating cycle of twelve message kinds to a bridge in this same process, one at a time,
// and takes the resulting scripts after each. Every script must have a known shape and every
// message its expected number of answers; anything else adds to the failures. Resident memory is
// read after a tenth of the run, at intervals from then on and at the end. A last page message
// then clears the listener record, and the exit code joins all the checks.
long resident_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // strtol skips the blanks after the six-character key and stops before the unit.
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

// Success answers to `id` and failure to `id + 1`, so a caller must leave the number after `id`
// free.
std::string module_message(const char* module, const std::string& message, std::uint64_t id) {
  return R"({"cmd":"qelvo",")" + std::string(bridge::kModuleField) + R"(":")" + module +
         R"(","message":)" + message + R"(,"callback":)" + std::to_string(id) + R"(,"error":)" +
         std::to_string(id + 1) + "}";
}

}  // namespace

int main(int argc, char** argv) {
  const long total = argc > 1 ? std::atol(argv[1]) : 1'000'000;
  // With the default count, the baseline is taken after about 100,000 messages.
  const long warm_up = total / 10;

  StandInProgram program(*build_app_settings("https://chat.qelvo.com/"));
  // Case 4 opens a new address in every cycle. Keeping them all would itself look like a leak, and
  // only their count is printed.
  program.keep_opened = false;
  WiredBridge bridge(program);
  bridge.pages.set_app_command_handler(bridge::handle_app_command);
  auto main_window = program.open("main", "https://chat.qelvo.com/");
  // A page from a foreign address, used by case 11 to get refusals.
  auto remote = program.open("remote", "https://evil.example/");
  bridge.events.attach(main_window);
  bridge.events.attach(remote);
  auto& page = *static_cast<RecordingPage*>(main_window->native());
  auto& remote_page = *static_cast<RecordingPage*>(remote->native());
  const auto& names = bridge::page_names();

  long failures = 0;
  long rss_after_warm_up = 0;
  long rss_peak = 0;
  // The id from the last listen reply, kept for the unlisten twelve messages later.
  std::uint32_t pending_listener = 0;
  bool listening = false;
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < total; ++i) {
    // Steps of two keep the pairs apart: i = 3 uses 6 and 7, i = 4 uses 8 and 9.
    const std::uint64_t id = static_cast<std::uint64_t>(i) * 2;
    std::string message;
    auto* target = &main_window;
    bool answered = true;
    switch (i % 12) {
      case 0:
        message = R"({"cmd":"greet","name":"soak )" + std::to_string(i) + R"(","callback":)" +
                  std::to_string(id) + R"(,"error":)" + std::to_string(id + 1) + "}";
        break;
      case 1:
        // The callback is a string and there is no error id, so no reply can be addressed and a
        // console error is expected instead.
        message = R"({"cmd":"greet","callback":"7"})";
        break;  // console error
      case 2:
        message = module_message("App", R"({"cmd":"getAppVersion"})", id);
        break;
      case 3:
        message = module_message(
            "Window", R"({"cmd":"manage","data":{"cmd":{"type":"availableMonitors"}}})", id);
        break;
      case 4:
        message = module_message(
            "Shell", R"({"cmd":"open","path":"https://example.com/)" + std::to_string(i) + R"("})",
            id);
        break;
      case 5:
        message = module_message("Notification", R"({"cmd":"requestNotificationPermission"})", id);
        break;
      case 6:
        // Listen and unlisten take turns: i = 6 listens, i = 18 unlistens, i = 30 listens again.
        // The emit in case 7 therefore follows each of them in turn.
        message = listening ? module_message("Event",
                                             R"({"cmd":"unlisten","event":"soak","eventId":)" +
                                                 std::to_string(pending_listener) + "}",
                                             id)
                            : module_message("Event",
                                             R"({"cmd":"listen","event":"soak","handler":9})", id);
        break;
      case 7:
        message = module_message(
            "Event", R"({"cmd":"emit","event":"soak","payload":{"n":)" + std::to_string(i) + "}}",
            id);
        break;
      case 8:
        message = module_message(
            "Window", R"({"cmd":"manage","data":{"cmd":{"type":"setTitle","payload":"x"}}})", id);
        break;
      case 9:
        message =
            R"({"cmd":"__initialized","url":"https://chat.qelvo.com/","callback":0,"error":0})";
        // The page's start-up notice expects no answer. The same message is relied on after the
        // loop to make the record forget its listeners, so the listener from i = 6 is dropped
        // here, before the unlisten at i = 18.
        answered = false;
        break;
      case 10:
        message = R"({"cmd":"plugin:x|y","callback":)" + std::to_string(id) + R"(,"error":)" +
                  std::to_string(id + 1) + "}";
        break;
      case 11:
        message = module_message("App", R"({"cmd":"getAppName"})", id);
        // A refusal is still an answer, so `answered` stays true.
        target = &remote;
        break;
    }
    bridge.pages.handle_page_message(*target, message);
    auto scripts = (target == &remote ? remote_page : page).take_scripts();
    std::size_t replies = 0;
    for (const auto& script : scripts) {
      const auto check =
          check_script(script, names.listener_registry, names.event_delivery_function);
      if (!check.shape) {
        ++failures;
        continue;
      }
      // Scripts that deliver events or change listeners have other kinds and don't count as
      // answers.
      if (check.shape->kind == ScriptKind::kReply || check.shape->kind == ScriptKind::kConsoleError)
        ++replies;
      // `listening` still has its old value here, so false means that this message was the listen,
      // and its reply is the new listener's id.
      if (i % 12 == 6 && check.shape->kind == ScriptKind::kReply && !listening) {
        pending_listener = static_cast<std::uint32_t>(std::stoul(check.shape->value));
      }
    }
    // Flipped only after the scripts were read, because the test for the listen reply needs the
    // state from before.
    if (i % 12 == 6) listening = !listening;
    if (replies != (answered ? 1u : 0u)) ++failures;
    // Events emitted by the main window may reach this page too; left there, they would pile up
    // and show as growth.
    remote_page.take_scripts();
    if (i == warm_up) rss_after_warm_up = resident_kib();
    // One reading per 10,000 messages, so that opening the status file doesn't slow the run.
    if (i % 10000 == 0 && i > warm_up) rss_peak = std::max(rss_peak, resident_kib());
  }
  const long rss_end = resident_kib();
  rss_peak = std::max(rss_peak, rss_end);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A new document makes the record forget the old one's listeners: after
  // that nothing of the run may be left.
  bridge.pages.handle_page_message(
      main_window,
      R"({"cmd":"__initialized","url":"https://chat.qelvo.com/","callback":0,"error":0})");
  const bool listener_left = bridge.events.has_page_listener(*main_window, {std::nullopt, "soak"});
  // Measured from the peak, not the end, so a rise that is later given back counts as well: 20,000
  // KiB with a peak of 20,600 KiB is 3.00 %.
  const double growth = 100.0 * static_cast<double>(rss_peak - rss_after_warm_up) /
                        static_cast<double>(rss_after_warm_up);
  std::printf(
      "messages=%ld seconds=%.1f rate=%.0f/s rss_after_warm_up_kib=%ld rss_peak_kib=%ld "
      "rss_end_kib=%ld growth_percent=%.2f opened=%zu failures=%ld listener_left=%d\n",
      total, seconds, static_cast<double>(total) / seconds, rss_after_warm_up, rss_peak, rss_end,
      growth, program.opened_count(), failures, listener_left ? 1 : 0);
  // Work still waiting in the UI queue fails the run too, since a finished request must not leave
  // any.
  return failures == 0 && growth < 5.0 && !listener_left && program.posted_count() == 0 ? 0 : 1;
}
