// Any event name and label: those that pass the rules make scripts of the
// exact shape with the names inside their quotes; those that do not never
// reach a script; the delivery script carries any name and payload as JSON.
#include <cstddef>
#include <cstdint>
#include <string>

#include "bridge/events/event_scripts.h"
#include "bridge/modules/module_request.h"
#include "bridge/scripts/page_scripts.h"
#include "fuzz_check.h"
#include "script_shapes.h"
#include "shell/label.h"
#include "support/json/document.h"
#include "support/json/text.h"

using namespace qelvo;
using namespace qelvo::robustness;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // event \0 label \0 payload
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto first = input.find('\0');
  if (first == std::string_view::npos) return 0;
  const auto second = input.find('\0', first + 1);
  const std::string event(input.substr(0, first));
  const std::string label(input.substr(
      first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1));
  const std::string payload_text(second == std::string_view::npos ? "" : input.substr(second + 1));
  const auto& names = bridge::page_names();

  // The rule decides, and whatever it admits stays inside its quotes.
  const bool event_ok = shell::is_valid_label(event);
  const bool label_ok = shell::is_valid_label(label);
  if (event_ok) FUZZ_CHECK(stays_quoted(event), "the rule admits a name that leaves its quotes");
  if (label_ok) FUZZ_CHECK(stays_quoted(label), "the rule admits a label that leaves its quotes");

  if (event_ok && label_ok) {
    for (const auto& target : {std::optional<std::string>(), std::optional<std::string>(label)}) {
      const auto script = bridge::listen_script(names.listener_registry, event, 4000000000u, target,
                                                18446744073709551615ull);
      const auto check =
          check_script(script, names.listener_registry, names.event_delivery_function);
      FUZZ_CHECK(check.shape && check.shape->kind == ScriptKind::kListen, check.problem);
      FUZZ_CHECK(check.shape->event == event && check.shape->label == target.value_or(""),
                 "listen script carries other names");
    }
    const auto script = bridge::unlisten_script(names.listener_registry, event, 7);
    const auto check = check_script(script, names.listener_registry, names.event_delivery_function);
    FUZZ_CHECK(check.shape && check.shape->kind == ScriptKind::kUnlisten, check.problem);
    FUZZ_CHECK(check.shape->event == event, "unlisten script carries another name");
  }

  // Through the decoder: a name that breaks the rule is refused with its text.
  if (json::detail::is_valid_utf8(event) && json::detail::is_valid_utf8(label)) {
    json::Value payload = {
        {"module", "Event"},
        {"message", {{"cmd", "listen"}, {"event", event}, {"windowLabel", label}, {"handler", 1}}}};
    const auto decoded = bridge::decode_module_request(payload);
    if (!event_ok) {
      FUZZ_CHECK(!decoded && decoded.error() == bridge::kBadEventNameText, "bad name decoded");
    } else if (!label_ok) {
      FUZZ_CHECK(!decoded && decoded.error() == bridge::kBadWindowLabelText, "bad label decoded");
    } else {
      FUZZ_CHECK(decoded, "good names refused");
    }
  }

  // Delivery: any texts, any JSON payload.
  std::optional<json::Value> payload;
  if (auto document = json::Document::parse(payload_text)) payload = std::move(*document).release();
  const auto data_ = bridge::EventData::make(event, label, payload);
  const auto script = bridge::delivery_script(names.event_delivery_function, data_);
  const auto check = check_script(script, names.listener_registry, names.event_delivery_function);
  FUZZ_CHECK(check.shape && check.shape->kind == ScriptKind::kDelivery,
             check.problem + "\n" + script);
  return 0;
}
