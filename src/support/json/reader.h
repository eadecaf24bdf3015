// Reading a Document as typed records, with the fault texts pages expect.
//
// A streaming reader stops at the first fault it meets in the text, so the
// fault to report is the earliest one in reading order, not the first one
// this program happens to check. The Reader therefore collects faults as the
// caller reads fields, in any order, and finish() reports the one a stream
// would have met first (a syntax error of the document included).
//
//   json::Reader reader(document);
//   json::Record message = reader.record(document.root(), "struct BridgeMessage");
//   std::optional<std::string> cmd = message.required<std::string>("cmd");
//   std::optional<std::uint64_t> callback = message.required<std::uint64_t>("callback");
//   std::optional<std::string> error = message.optional<std::string>("error");
//   json::Value payload = message.rest();
//   if (auto done = reader.finish(); !done) return fail(done.error());
//   // every required value is present from here on
//
// Reads return an empty optional when the value is absent or faulty; only
// finish() tells the two apart. Fault texts:
//   missing field `cmd`                  after the record's closing brace
//   duplicate field `cmd`                after the repeated key
//   invalid type: string "7", expected u64
//   invalid value: integer `-1`, expected u64
//                                        after a faulty scalar; before a
//                                        faulty array or object
//   unknown variant `x`, expected `a` or `b`
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "support/json/document.h"
#include "support/json/json.h"
#include "support/result.h"

namespace qelvo::json {

class Record;

// The types a field can be read as. Each has the name fault texts use for it:
// bool "a boolean", std::string "a string", std::uint64_t "u64",
// std::int32_t "i32", double "f64", Value (anything, never faulty).
template <class T>
concept Readable = std::same_as<T, bool> || std::same_as<T, std::string> ||
    std::same_as<T, Value> || std::same_as<T, float> || std::same_as<T, double> ||
    (std::integral<T> && !std::same_as<T, char> && !std::same_as<T, wchar_t> &&
     !std::same_as<T, char8_t> && !std::same_as<T, char16_t> && !std::same_as<T, char32_t>);

class Reader {
 public:
  // The document must outlive the reader and every Record it hands out.
  explicit Reader(const Document& document);

  template <Readable T>
  std::optional<T> read(const Value& node);

  // A string naming one of `names`; gives its index.
  std::optional<std::size_t> read_variant(const Value& node,
                                          std::span<const std::string_view> names);

  // `node` as a record: an object. `expected` names it in fault texts
  // ("struct BridgeMessage").
  Record record(const Value& node, std::string_view expected);

  bool failed() const { return first_.has_value(); }

  // The fault a streaming reader would have reported, if any.
  Result<void, Error> finish() const;

 private:
  friend class Record;

  struct Fault {
    std::size_t order = 0;
    bool syntax = false;
    Error error;
  };

  static constexpr std::size_t kUnordered = static_cast<std::size_t>(-2);

  // Whether `node` is part of what the document read; nodes that are not
  // (the root of a text that broke before any value) produce no faults.
  bool reached(const Value& node) const { return !node.is_discarded(); }

  void report(std::size_t order, std::string what, std::optional<std::size_t> offset);
  void invalid_type(const Value& node, std::string_view expected);
  void invalid_value(const Value& node, std::string_view expected);

  std::optional<bool> read_bool(const Value& node);
  std::optional<std::string> read_string(const Value& node);
  std::optional<double> read_float(const Value& node, std::string_view name);
  std::optional<std::uint64_t> read_unsigned(const Value& node, std::uint64_t max,
                                             std::string_view name);
  std::optional<std::int64_t> read_signed(const Value& node, std::int64_t min, std::int64_t max,
                                          std::string_view name);

  template <class T>
  static constexpr std::string_view integer_name();

  const Document* document_;
  std::optional<Fault> first_;
};

// One object being read field by field. Cheap to copy; refers to its Reader.
class Record {
 public:
  template <Readable T>
  std::optional<T> required(std::string_view key);

  // Empty, and no fault, when the member is absent or null.
  template <Readable T>
  std::optional<T> optional(std::string_view key);

  std::optional<std::size_t> required_variant(std::string_view key,
                                              std::span<const std::string_view> names);
  std::optional<std::size_t> optional_variant(std::string_view key,
                                              std::span<const std::string_view> names);

  Record required_record(std::string_view key, std::string_view expected);
  // Empty when the member is absent or null.
  std::optional<Record> optional_record(std::string_view key, std::string_view expected);

  // The member itself, for reading it some other way. Declares the field like
  // the typed reads do; optional_member() gives nullptr for null too.
  const Value* required_member(std::string_view key);
  const Value* optional_member(std::string_view key);

  // The members whose keys no read has named so far, in their order, as an
  // object.
  Value rest() const;

  // Whether the node is an object the reader reached; a record that is not
  // reads nothing and reports nothing more.
  bool readable() const { return object_ != nullptr; }

 private:
  friend class Reader;

  Record(Reader& reader, const Value* object) : reader_(&reader), object_(object) {}

  const Value* declare(std::string_view key);

  Reader* reader_;
  const Value* object_;
  std::vector<std::string> declared_;
};

template <class T>
constexpr std::string_view Reader::integer_name() {
  if constexpr (std::is_signed_v<T>) {
    if constexpr (sizeof(T) == 1) return "i8";
    if constexpr (sizeof(T) == 2) return "i16";
    if constexpr (sizeof(T) == 4) return "i32";
    if constexpr (sizeof(T) == 8) return "i64";
  } else {
    if constexpr (sizeof(T) == 1) return "u8";
    if constexpr (sizeof(T) == 2) return "u16";
    if constexpr (sizeof(T) == 4) return "u32";
    if constexpr (sizeof(T) == 8) return "u64";
  }
}

template <Readable T>
std::optional<T> Reader::read(const Value& node) {
  if constexpr (std::same_as<T, Value>) {
    if (!reached(node)) return std::nullopt;
    return node;
  } else if constexpr (std::same_as<T, bool>) {
    return read_bool(node);
  } else if constexpr (std::same_as<T, std::string>) {
    return read_string(node);
  } else if constexpr (std::floating_point<T>) {
    const auto number = read_float(node, sizeof(T) == sizeof(float) ? "f32" : "f64");
    if (!number) return std::nullopt;
    return static_cast<T>(*number);
  } else if constexpr (std::is_signed_v<T>) {
    const auto number = read_signed(node, std::numeric_limits<T>::min(),
                                    std::numeric_limits<T>::max(), integer_name<T>());
    if (!number) return std::nullopt;
    return static_cast<T>(*number);
  } else {
    const auto number = read_unsigned(node, std::numeric_limits<T>::max(), integer_name<T>());
    if (!number) return std::nullopt;
    return static_cast<T>(*number);
  }
}

template <Readable T>
std::optional<T> Record::required(std::string_view key) {
  const Value* member = required_member(key);
  if (member == nullptr) return std::nullopt;
  return reader_->read<T>(*member);
}

template <Readable T>
std::optional<T> Record::optional(std::string_view key) {
  const Value* member = optional_member(key);
  if (member == nullptr) return std::nullopt;
  return reader_->read<T>(*member);
}

}  // namespace qelvo::json
