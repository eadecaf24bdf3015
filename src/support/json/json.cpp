/*
 * Serializes a Value tree by a recursive walk that appends compact JSON to one string, leaving
 * float formatting and string escaping to detail helpers. to_string() starts that walk with an
 * empty string, quote() applies the same escaping to a lone string, and Error::text() joins a
 * message to its position when it has one. No state is kept between calls.
 */
#include "support/json/json.h"

#include <cmath>

#include "support/json/text.h"

namespace qelvo::json {
namespace {

// Only appends to `out`, so nested calls build on what their caller has already written. Nesting
// in the value becomes nesting of calls.
void write(std::string& out, const Value& value) {
  using Type = Value::value_t;
  switch (value.type()) {
    case Type::null:
    // A discarded value still has to produce valid JSON, so it is written like null.
    case Type::discarded:
      out += "null";
      return;
    case Type::boolean:
      out += *value.get_ptr<const Value::boolean_t*>() ? "true" : "false";
      return;
    case Type::number_integer:
      out += std::to_string(*value.get_ptr<const Value::number_integer_t*>());
      return;
    case Type::number_unsigned:
      out += std::to_string(*value.get_ptr<const Value::number_unsigned_t*>());
      return;
    case Type::number_float: {
      const double number = *value.get_ptr<const Value::number_float_t*>();
      out += std::isfinite(number) ? detail::format_float(number) : "null";
      return;
    }
    case Type::string:
      detail::append_string_literal(out, *value.get_ptr<const Value::string_t*>());
      return;
    // JSON has no byte type; the bytes 1 and 255 come out as [1,255].
    case Type::binary: {
      out += '[';
      bool first = true;
      for (const std::uint8_t byte : *value.get_ptr<const Value::binary_t*>()) {
        if (!first) out += ',';
        first = false;
        out += std::to_string(byte);
      }
      out += ']';
      return;
    }
    case Type::array: {
      out += '[';
      bool first = true;
      for (const Value& item : *value.get_ptr<const Value::array_t*>()) {
        if (!first) out += ',';
        first = false;
        write(out, item);
      }
      out += ']';
      return;
    }
    case Type::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : *value.get_ptr<const Value::object_t*>()) {
        if (!first) out += ',';
        first = false;
        detail::append_string_literal(out, key);
        out += ':';
        write(out, member);
      }
      out += '}';
      return;
    }
  }
}

}  // namespace

std::string Error::text() const {
  if (!at) return what;
  return what + " at line " + std::to_string(at->line) + " column " + std::to_string(at->column);
}

std::string to_string(const Value& value) {
  std::string out;
  write(out, value);
  return out;
}

std::string quote(std::string_view text) {
  std::string out;
  detail::append_string_literal(out, text);
  return out;
}

}  // namespace qelvo::json
