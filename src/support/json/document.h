// A parsed JSON text that remembers where each of its values stood.
//
// Reporting "at line L column C" for a fault found while reading a value as a
// typed record (a missing member, a string where a number belongs) needs the
// text positions of values that parsed fine. A Document keeps them beside the
// value tree, keyed by node; the nodes never move once the document exists.
//
// Parsing is strict RFC 8259 over UTF-8: no comments, no trailing commas, no
// NaN, ill-formed UTF-8 inside strings is an error, nesting deeper than 127
// arrays or objects is an error. Integers are kept exactly: non-negative ones
// as unsigned 64-bit, negative ones as signed 64-bit; "-0", numbers with a
// fraction or exponent, and integers beyond those ranges are doubles.
//
// A key repeated in one object keeps its first member; later ones are parsed
// and then dropped, but remembered, so that a typed reader can still report
// "duplicate field".
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "support/json/json.h"
#include "support/result.h"

namespace qelvo::json {

class Reader;
class Record;

namespace detail {

// The end offset of a container the text stopped inside.
inline constexpr std::size_t kOpen = static_cast<std::size_t>(-1);

enum class Slot : std::uint8_t { root, member, element };

struct Duplicate {
  std::string key;
  std::size_t after_key = 0;
};

// Offsets are byte offsets into the text (or, for a document built from a
// value, ranks in reading order, which compare the same way).
struct NodeInfo {
  std::size_t begin = 0;      // the value's first byte
  std::size_t end = kOpen;    // just past its last byte (a closing bracket for containers)
  std::size_t after_key = 0;  // members: where the colon was looked for
  Slot slot = Slot::root;
  std::vector<Duplicate> duplicates;  // objects: later members with a repeated key
};

}  // namespace detail

class Document {
 public:
  // Reads as much of `text` as is well-formed. When it is not well-formed,
  // syntax_error() says why, and root() holds what was read before the fault:
  // complete values, and the arrays and objects the fault stopped inside
  // (root() is discarded if not even a value had begun). A typed Reader over
  // such a document reports a type fault that comes earlier in the text
  // rather than the syntax error, as a streaming reader would.
  static Document read(std::string_view text);

  // Reads `text` and fails on the first syntax error.
  static Result<Document, Error> parse(std::string_view text);

  // A document over a value that has no text behind it: readers report their
  // faults without positions, in the order of the value's members.
  static Document from_value(Value value);

  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;
  ~Document();

  const Value& root() const { return *root_; }
  const std::optional<Error>& syntax_error() const { return syntax_error_; }
  bool has_positions() const { return has_text_; }

  // Where the reader stood just after `node` (after the closing bracket of an
  // array or object). Empty for nodes of other trees, for a document without
  // text, and for containers the text stopped inside.
  std::optional<Position> position_after(const Value& node) const;

  // Where the reader stood after the key of `object`'s member `key` and the
  // blank space following it.
  std::optional<Position> position_after_key(const Value& object, std::string_view key) const;

  // The value tree, for keeping after the positions are no longer needed.
  Value release() &&;

 private:
  friend class Reader;
  friend class Record;

  Document();
  const detail::NodeInfo* info(const Value& node) const;
  std::optional<Position> position_at(std::size_t offset) const;
  void index(const Value& node, std::vector<detail::NodeInfo>& infos, std::size_t& next);
  void rank(const Value& node, detail::Slot slot, std::size_t& next);

  std::string text_;
  bool has_text_ = false;
  std::unique_ptr<Value> root_;
  std::unordered_map<const Value*, detail::NodeInfo> nodes_;
  std::optional<Error> syntax_error_;
  std::size_t syntax_offset_ = 0;
};

}  // namespace qelvo::json
