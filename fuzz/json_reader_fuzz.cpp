// Any text as JSON: the reader's fault texts keep their fixed form, and what
// it accepts writes back to text that reads as an equal value.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <regex>
#include <string>

#include "bridge/bridge_message.h"
#include "fuzz_check.h"
#include "support/json/document.h"
#include "support/json/reader.h"

using namespace qelvo;

namespace {

// Equal values, with numbers compared by value whatever their stored kind.
bool same(const json::Value& a, const json::Value& b) {
  // Numbers are settled before the types are compared, because a number may change its stored kind
  // on the way through text, and the type test below would call that a difference.
  if (a.is_number() && b.is_number()) {
    if (a.is_number_float() || b.is_number_float()) {
      // Either side may be an integer here, so both go through double: 1 and 1.0 are equal. The
      // sign bit tells 0.0 from -0.0, which == treats as the same.
      const double x = a.get<double>();
      const double y = b.get<double>();
      return x == y && std::signbit(x) == std::signbit(y);
    }
    // Two integers are compared without a detour through double, which would merge neighbours
    // above 2^53.
    return a == b;
  }
  if (a.type() != b.type()) return false;
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!same(a[i], b[i])) return false;
    }
    return true;
  }
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    // The walk moves both iterators in step. The size test above keeps y from running past its
    // end, and members must come in the same order to count as equal.
    auto x = a.begin();
    auto y = b.begin();
    for (; x != a.end(); ++x, ++y) {
      if (x.key() != y.key() || !same(x.value(), y.value())) return false;
    }
    return true;
  }
  return a == b;
}

void check_fault_text(const std::string& text, bool positioned) {
  static const std::regex kPositioned(R"(.+ at line [1-9][0-9]* column [0-9]+)");
  FUZZ_CHECK(!text.empty(), "empty fault text");
  if (positioned) FUZZ_CHECK(std::regex_match(text, kPositioned), "fault text: " + text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto document = json::Document::read(text);
  if (const auto& error = document.syntax_error()) {
    FUZZ_CHECK(error->at.has_value(), "syntax error without a position");
    check_fault_text(error->text(), true);
  } else {
    const std::string written = json::to_string(document.root());
    const auto again = json::Document::parse(written);
    FUZZ_CHECK(again, "written text does not read back: " + written);
    FUZZ_CHECK(same(again->root(), document.root()), "value changes through text: " + written);
    // Stricter than same(), which forgives a changed number kind: the second writing must repeat
    // the first byte for byte.
    FUZZ_CHECK(json::to_string(again->root()) == written, "writing is not stable: " + written);
  }

  // The same text as a bridge message: the fault texts the page sees.
  const auto message = bridge::parse_bridge_message(text);
  // Faults of syntax and of shape both land here, and both need a position because the message was
  // read from text.
  if (!message) {
    check_fault_text(message.error().text(), true);
    const auto shell_error = bridge::shell_error_from(message.error());
    FUZZ_CHECK(shell_error.text().starts_with("JSON error: ") ||
                   shell_error.text().starts_with("unknown API: "),
               "shell error: " + shell_error.text());
  } else {
    // The bridge may refuse more than the plain reader does, but it must not accept text that the
    // reader rejects.
    FUZZ_CHECK(!document.syntax_error(), "a message with a syntax error was accepted");
    FUZZ_CHECK(message->payload.is_object(), "payload is not an object");
  }

  // Reading an already parsed value reports faults without positions.
  if (!document.syntax_error()) {
    const auto detached = json::Document::from_value(document.root());
    json::Reader reader(detached);
    auto record = reader.record(detached.root(), "struct BridgeMessage");
    // The results of both reads are dropped on purpose; finish() is where a missing or mistyped
    // field shows up.
    record.required<std::string>("cmd");
    record.required<std::uint64_t>("callback");
    if (auto done = reader.finish(); !done) {
      FUZZ_CHECK(!done.error().at.has_value(), "a value without text has a position");
      check_fault_text(done.error().text(), false);
    }
  }
  return 0;
}
