/*
 * Reads nodes of a Document as typed values and keeps a single fault, the one that comes first in
 * reading order. A Record looks up a member by key and passes it to its Reader, whose typed reads
 * either return the value or build a fault text and hand it to report(). Records point back to the
 * Reader they came from, so their faults compete for the same slot. The constructor fills that
 * slot with the document's syntax error, if there is one, and finish() gives out whatever the slot
 * holds once the reads are done.
 */
#include "support/json/reader.h"

#include <algorithm>
#include <utility>

#include "support/json/text.h"

namespace qelvo::json {
namespace {

using detail::NodeInfo;

// A null read from text is "null"; one read from a value built in memory is
// the unit value, as a typed reader over values calls it.
std::string describe(const Value& node, bool from_text) {
  using Type = Value::value_t;
  switch (node.type()) {
    case Type::null:
    case Type::discarded:
      return from_text ? "null" : "unit value";
    case Type::boolean:
      return *node.get_ptr<const Value::boolean_t*>() ? "boolean `true`" : "boolean `false`";
    case Type::number_integer:
      return "integer `" + std::to_string(*node.get_ptr<const Value::number_integer_t*>()) + "`";
    case Type::number_unsigned:
      return "integer `" + std::to_string(*node.get_ptr<const Value::number_unsigned_t*>()) + "`";
    case Type::number_float:
      return "floating point `" +
             detail::format_float(*node.get_ptr<const Value::number_float_t*>()) + "`";
    case Type::string:
      return "string " + detail::debug_quote(*node.get_ptr<const Value::string_t*>());
    case Type::array:
      return "sequence";
    case Type::object:
      return "map";
    case Type::binary:
      return "byte array";
  }
  return "null";
}

// Three names give "one of `a`, `b`, `c`". An empty list would give "one of " with nothing after
// it, so the caller has to handle that case first.
std::string one_of(std::span<const std::string_view> names) {
  auto ticked = [](std::string_view name) { return "`" + std::string(name) + "`"; };
  if (names.size() == 1) return ticked(names[0]);
  if (names.size() == 2) return ticked(names[0]) + " or " + ticked(names[1]);
  std::string text = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += ", ";
    text += ticked(names[i]);
  }
  return text;
}

// Returns text.size() when only blanks remain. An offset already at or past the end comes back
// unchanged, so callers must compare the result with the size before indexing.
std::size_t skip_blank(std::string_view text, std::size_t at) {
  while (at < text.size() &&
         (text[at] == ' ' || text[at] == '\n' || text[at] == '\t' || text[at] == '\r')) {
    ++at;
  }
  return at;
}

}  // namespace

Reader::Reader(const Document& document) : document_(&document) {
  if (document.syntax_error_) {
    // Marked as a syntax fault so that a type fault of equal order can still replace it in
    // report().
    first_ = Fault{document.syntax_offset_, true, *document.syntax_error_};
  }
}

// Covers only the reads made so far; a later read can still put an earlier fault in the slot, so
// call this after the last one.
Result<void, Error> Reader::finish() const {
  if (first_) return fail(first_->error);
  return {};
}

// `order` decides which fault wins, while `offset` only gives the position shown, and the two may
// differ. With faults of order 40, 12 and 30 reported in turn, 12 replaces 40 and 30 is dropped.
// Between two type faults of equal order the one reported first stays.
void Reader::report(std::size_t order, std::string what, std::optional<std::size_t> offset) {
  // On a tie a syntax fault loses: a streaming reader finishes the value in
  // hand before it looks at the byte where the text goes wrong.
  if (first_ && (first_->order < order || (first_->order == order && !first_->syntax))) return;
  std::optional<Position> at;
  if (offset) at = document_->position_at(*offset);
  first_ = Fault{order, false, Error{std::move(what), at}};
}

void Reader::invalid_type(const Value& node, std::string_view expected) {
  const NodeInfo* info = document_->info(node);
  std::string what = "invalid type: " + describe(node, document_->has_positions()) + ", expected " +
                     std::string(expected);
  // A node the document has no entry for cannot be placed in the text. kUnordered puts its fault
  // behind those with a real offset, and the first such fault is kept.
  if (info == nullptr) return report(kUnordered, std::move(what), std::nullopt);
  // An array or object is refused on sight of its bracket; anything else
  // only after it has been read whole.
  const std::size_t offset = node.is_array() || node.is_object() ? info->begin : info->end;
  report(offset, std::move(what), offset);
}

// For a number of the right kind but out of range. Numbers are read whole before they are judged,
// so the end offset serves as both order and position.
void Reader::invalid_value(const Value& node, std::string_view expected) {
  const NodeInfo* info = document_->info(node);
  std::string what = "invalid value: " + describe(node, document_->has_positions()) +
                     ", expected " + std::string(expected);
  if (info == nullptr) return report(kUnordered, std::move(what), std::nullopt);
  report(info->end, std::move(what), info->end);
}

std::optional<bool> Reader::read_bool(const Value& node) {
  // A discarded node gives an empty result without a fault of its own; the other typed reads begin
  // with the same test.
  if (!reached(node)) return std::nullopt;
  if (const auto* value = node.get_ptr<const Value::boolean_t*>()) return *value;
  invalid_type(node, "a boolean");
  return std::nullopt;
}

std::optional<std::string> Reader::read_string(const Value& node) {
  if (!reached(node)) return std::nullopt;
  if (const auto* value = node.get_ptr<const Value::string_t*>()) return *value;
  invalid_type(node, "a string");
  return std::nullopt;
}

std::optional<double> Reader::read_float(const Value& node, std::string_view name) {
  if (!reached(node)) return std::nullopt;
  if (const auto* value = node.get_ptr<const Value::number_float_t*>()) return *value;
  // Unsigned has to come before signed here too: 18446744073709551615 viewed as signed would read
  // as -1. Integers beyond 2^53 may be rounded, so 9007199254740993 becomes 9007199254740992.
  if (const auto* value = node.get_ptr<const Value::number_unsigned_t*>()) {
    return static_cast<double>(*value);
  }
  if (const auto* value = node.get_ptr<const Value::number_integer_t*>()) {
    return static_cast<double>(*value);
  }
  invalid_type(node, name);
  return std::nullopt;
}

// An integer outside 0 to `max` is an invalid value, while a float node, even one with a whole
// value, is an invalid type. With a `max` of 255, 300 and -1 are both invalid values.
std::optional<std::uint64_t> Reader::read_unsigned(const Value& node, std::uint64_t max,
                                                   std::string_view name) {
  if (!reached(node)) return std::nullopt;
  if (const auto* value = node.get_ptr<const Value::number_unsigned_t*>()) {
    if (*value <= max) return *value;
    invalid_value(node, name);
    return std::nullopt;
  }
  if (const auto* value = node.get_ptr<const Value::number_integer_t*>()) {
    // The sign test must come before the cast: -1 cast to unsigned is the largest 64-bit value and
    // would pass when `max` is that value.
    if (*value >= 0 && static_cast<std::uint64_t>(*value) <= max) {
      return static_cast<std::uint64_t>(*value);
    }
    invalid_value(node, name);
    return std::nullopt;
  }
  invalid_type(node, name);
  return std::nullopt;
}

std::optional<std::int64_t> Reader::read_signed(const Value& node, std::int64_t min,
                                                std::int64_t max, std::string_view name) {
  if (!reached(node)) return std::nullopt;
  // Unsigned first: the signed view also accepts unsigned nodes, reading their bits as signed.
  if (const auto* value = node.get_ptr<const Value::number_unsigned_t*>()) {
    // The cast of `max` needs it to be non-negative, and leaving out a check against `min` needs
    // `min` to be zero or less. The limits of the signed types that read() passes satisfy both.
    // For an 8-bit type, 200 fails here against 127.
    if (*value <= static_cast<std::uint64_t>(max)) return static_cast<std::int64_t>(*value);
    invalid_value(node, name);
    return std::nullopt;
  }
  if (const auto* value = node.get_ptr<const Value::number_integer_t*>()) {
    if (*value >= min && *value <= max) return *value;
    invalid_value(node, name);
    return std::nullopt;
  }
  invalid_type(node, name);
  return std::nullopt;
}

std::optional<std::size_t> Reader::read_variant(const Value& node,
                                                std::span<const std::string_view> names) {
  if (!reached(node)) return std::nullopt;
  const NodeInfo* info = document_->info(node);
  const auto* name = node.get_ptr<const Value::string_t*>();
  if (name == nullptr) {
    // Without a text, `begin` is a rank and not a byte offset, so there is nothing to peek at and
    // the general type fault is used.
    if (info != nullptr && document_->has_positions()) {
      // A text reader takes only a string (or an object holding a variant
      // with data) here, and calls anything else not a value at all.
      const std::size_t peeked = std::min(document_->text_.size(), info->begin + 1);
      // Ordered by the node's first byte, ahead of faults inside it, but shown one byte further on
      // because a position counts through the last byte read. A node beginning at 10 has order 10
      // and offset 11.
      report(info->begin, "expected value", peeked);
    } else {
      invalid_type(node, "string or map");
    }
    return std::nullopt;
  }
  const auto known = std::find(names.begin(), names.end(), *name);
  if (known != names.end()) return static_cast<std::size_t>(known - names.begin());

  std::string what =
      "unknown variant `" + *name + "`, " +
      (names.empty() ? std::string("there are no variants") : "expected " + one_of(names));
  if (info == nullptr) {
    report(kUnordered, std::move(what), std::nullopt);
    return std::nullopt;
  }
  // The name is refused without a position; the enclosing array or object
  // gives it the one where its own reading stopped: past blank space, and
  // past the closing bracket if that came next. At the top there is none.
  std::optional<std::size_t> offset;
  const std::string_view text = document_->text_;
  const std::size_t after = skip_blank(text, info->end);
  switch (info->slot) {
    case detail::Slot::root:
      break;
    case detail::Slot::member:
      // In {"k":"x" } the string ends at offset 8 and the brace stands at 9, so the offset is 10.
      // With a comma in place of the brace it would be 9.
      offset = after < text.size() && text[after] == '}' ? after + 1 : after;
      break;
    case detail::Slot::element:
      if (after < text.size() && text[after] == ']') {
        offset = after + 1;
      } else if (after < text.size() && text[after] == ',') {
        // In ["x", "y"] the first string ends at 4, where the comma is, and the offset becomes 6,
        // the start of the next element.
        offset = skip_blank(text, after + 1);
      } else {
        offset = after;
      }
      break;
  }
  // Ordered by the end of the name itself, not by the later offset shown, so a fault met between
  // the two does not displace this one.
  report(info->end, std::move(what), offset);
  return std::nullopt;
}

Record Reader::record(const Value& node, std::string_view expected) {
  // A Record with a null object makes later field reads come back empty, without a missing-field
  // fault for each of them.
  if (!reached(node)) return Record(*this, nullptr);
  if (node.is_object()) return Record(*this, &node);
  invalid_type(node, expected);
  return Record(*this, nullptr);
}

// Member reads by key pass through here. The key is noted before the lookup, so rest() leaves it
// out even if the read then faults. A repeated key is reported although its first value is still
// returned.
const Value* Record::declare(std::string_view key) {
  if (object_ == nullptr) return nullptr;
  declared_.emplace_back(key);
  if (const NodeInfo* info = reader_->document_->info(*object_)) {
    for (const detail::Duplicate& duplicate : info->duplicates) {
      if (duplicate.key != key) continue;
      // In {"a":1,"a":2} this fault has order 10, ahead of a missing field, which is ordered by
      // the object's end at 13.
      reader_->report(duplicate.after_key, "duplicate field `" + std::string(key) + "`",
                      duplicate.after_key);
      // Stopping at the first match relies on the duplicates being listed in text order.
      break;
    }
  }
  for (const auto& member : *object_->get_ptr<const Value::object_t*>()) {
    if (member.first == key) return &member.second;
  }
  return nullptr;
}

const Value* Record::required_member(std::string_view key) {
  const Value* member = declare(key);
  // A null member counts as present and is returned, so a typed read of it reports an invalid type
  // and not a missing field.
  if (member != nullptr || object_ == nullptr) return member;
  std::string what = "missing field `" + std::string(key) + "`";
  const NodeInfo* info = reader_->document_->info(*object_);
  if (info == nullptr) {
    reader_->report(Reader::kUnordered, std::move(what), std::nullopt);
  } else if (info->end != detail::kOpen) {
    // Known only once the closing brace has been read. An object the text
    // stopped inside has a syntax fault of its own to report.
    reader_->report(info->end, std::move(what), info->end);
  }
  return nullptr;
}

// A null member still goes through declare(), so its duplicates are reported and rest() omits it.
const Value* Record::optional_member(std::string_view key) {
  const Value* member = declare(key);
  return member != nullptr && member->is_null() ? nullptr : member;
}

std::optional<std::size_t> Record::required_variant(std::string_view key,
                                                    std::span<const std::string_view> names) {
  const Value* member = required_member(key);
  if (member == nullptr) return std::nullopt;
  return reader_->read_variant(*member, names);
}

std::optional<std::size_t> Record::optional_variant(std::string_view key,
                                                    std::span<const std::string_view> names) {
  const Value* member = optional_member(key);
  if (member == nullptr) return std::nullopt;
  return reader_->read_variant(*member, names);
}

Record Record::required_record(std::string_view key, std::string_view expected) {
  const Value* member = required_member(key);
  // Absence was already handled by required_member(); the unreadable Record lets the caller go on
  // reading fields without checking first.
  if (member == nullptr) return Record(*reader_, nullptr);
  return reader_->record(*member, expected);
}

// A member of the wrong type gives a filled optional holding an unreadable Record, so having a
// value does not mean that the fields can be read.
std::optional<Record> Record::optional_record(std::string_view key, std::string_view expected) {
  const Value* member = optional_member(key);
  if (member == nullptr) return std::nullopt;
  return reader_->record(*member, expected);
}

// Call this after the named reads, since the result depends on the keys declared so far. Each
// Record copy has its own declared_, so reads made through a copy do not count here.
Value Record::rest() const {
  Value rest = Value::object();
  if (object_ == nullptr) return rest;
  // Keys of a parsed object are unique, so members can be appended as they are.
  auto& members = static_cast<Value::object_t::Container&>(*rest.get_ptr<Value::object_t*>());
  for (const auto& member : *object_->get_ptr<const Value::object_t*>()) {
    if (std::find(declared_.begin(), declared_.end(), member.first) != declared_.end()) continue;
    // Appending to the underlying vector avoids the search for an equal key that the ordered map
    // makes on each insertion. Members are copied, so the document keeps its own.
    members.emplace_back(member.first, member.second);
  }
  return rest;
}

}  // namespace qelvo::json
