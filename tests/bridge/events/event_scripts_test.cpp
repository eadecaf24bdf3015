/*
 * Pins the exact text of the scripts the bridge builds for the page: adding a listener, removing
 * one and delivering an event. Each test spells out the whole expected script, spaces and line
 * ends included, and compares it with what the function returns, so a template that changes by one
 * space fails. No window or host takes part; the functions are called directly with plain values.
 */
#include "bridge/events/event_scripts.h"

#include <gtest/gtest.h>

namespace qelvo::bridge {
namespace {

constexpr const char* kRegistry = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* kDelivery = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

TEST(ListenScript, MatchesThePageTemplate) {
  struct Case {
    std::optional<std::string> target;
    uint32_t id;
    uint64_t callback;
    const char* label_text;
    const char* id_text;
    const char* callback_text;
  };
  // The second row uses the largest uint32_t and uint64_t, so an id narrowed or printed as signed
  // would show different digits. It also has a label, which is written in single quotes, while an
  // absent one becomes the bare word null.
  const Case cases[] = {
      {std::nullopt, 7, 42, "null", "7", "42"},
      {"main", 4294967295u, 18446744073709551615u, "'main'", "4294967295", "18446744073709551615"},
  };
  for (const auto& c : cases) {
    const std::string L = kRegistry;
    const std::string expected =
        "\n    (function () {\n"
        "      if (window['" +
        L +
        "'] === void 0) {\n"
        "        Object.defineProperty(window, '" +
        L +
        "', { value: Object.create(null) });\n"
        "      }\n"
        "      if (window['" +
        L +
        "']['my-event'] === void 0) {\n"
        "        Object.defineProperty(window['" +
        L +
        "'], 'my-event', { value: [] });\n"
        "      }\n"
        "      const eventListeners = window['" +
        L +
        "']['my-event']\n"
        "      const listener = {\n"
        "        id: " +
        c.id_text +
        ",\n"
        "        windowLabel: " +
        c.label_text +
        ",\n"
        "        handler: window['_" +
        c.callback_text +
        "']\n"
        "      };\n"
        "      eventListeners.push(listener);\n"
        "    })()\n"
        "  ";
    EXPECT_EQ(listen_script(kRegistry, "my-event", c.id, c.target, c.callback), expected)
        << c.label_text;
  }
}

TEST(UnlistenScript, MatchesThePageTemplate) {
  const std::string L = kRegistry;
  const std::string expected =
      "\n      (function () {\n"
      "        const listeners = (window['" +
      L +
      "'] || {})['qelvo://resize']\n"
      "        if (listeners) {\n"
      "          const index = window['" +
      L +
      "']['qelvo://resize'].findIndex(e => e.id === 3000000000)\n"
      "          if (index > -1) {\n"
      "            window['" +
      L +
      "']['qelvo://resize'].splice(index, 1)\n"
      "          }\n"
      "        }\n"
      "      })()\n"
      "    ";
  // 3000000000 is above 2147483647, the largest signed 32-bit value, so an id passed through an
  // int would come out negative.
  EXPECT_EQ(unlisten_script(kRegistry, "qelvo://resize", 3000000000u), expected);
}

TEST(DeliveryScript, WritesEventDataAsJsonInSentOrder) {
  const std::string F = kDelivery;
  struct Case {
    std::optional<json::Value> payload;
    const char* payload_text;
  };
  // The payload keeps b before a, as sorted keys would change the text. In the last row the double
  // quotes and the line end are escaped but the apostrophe is not, because the payload is written
  // as JSON and not as a single-quoted string.
  const Case cases[] = {
      {json::Value::parse(R"({"b":1,"a":[2,"x"]})"), R"({"b":1,"a":[2,"x"]})"},
      {std::nullopt, "null"},
      {json::Value("it's \"quoted\"\n"), R"("it's \"quoted\"\n")"},
  };
  for (const auto& c : cases) {
    const std::string expected =
        "(function () { const fn = window['" + F +
        "']; fn && fn({event: \"ping\", windowLabel: \"main\", payload: " + c.payload_text +
        "}) })()";
    EXPECT_EQ(delivery_script(kDelivery, EventData::make("ping", "main", c.payload)), expected);
  }
}

}  // namespace
}  // namespace qelvo::bridge
