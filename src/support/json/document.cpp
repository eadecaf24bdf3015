/*
 * Reads JSON text into a Value tree and remembers where each value stood, so that later errors can
 * name a line and column. Document::read keeps its own copy of the text, runs Parser over it,
 * moves the result into root_ and then lets index pair the recorded NodeInfo entries with the
 * nodes' addresses. A fault does not discard what was read before it: read returns the partial
 * tree with the error, while parse returns the error alone. A tree given to from_value has no
 * text, so rank numbers its nodes in reading order instead. Position lookups go by node address.
 */
#include "support/json/document.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "support/json/text.h"
#include "support/unicode/unicode.h"

namespace qelvo::json {
namespace {

using detail::kOpen;
using detail::NodeInfo;
using detail::Slot;

// Parser::error holds a bare pointer to one of these, which is read after parsing has ended, so a
// message must have static storage.
constexpr const char* kEofValue = "EOF while parsing a value";
constexpr const char* kEofList = "EOF while parsing a list";
constexpr const char* kEofObject = "EOF while parsing an object";
constexpr const char* kEofString = "EOF while parsing a string";
constexpr const char* kExpectedValue = "expected value";
constexpr const char* kExpectedIdent = "expected ident";
constexpr const char* kExpectedColon = "expected `:`";
constexpr const char* kExpectedListCommaOrEnd = "expected `,` or `]`";
constexpr const char* kExpectedObjectCommaOrEnd = "expected `,` or `}`";
constexpr const char* kKeyMustBeString = "key must be a string";
constexpr const char* kTrailingComma = "trailing comma";
constexpr const char* kTrailingCharacters = "trailing characters";
constexpr const char* kInvalidEscape = "invalid escape";
constexpr const char* kInvalidNumber = "invalid number";
constexpr const char* kNumberOutOfRange = "number out of range";
constexpr const char* kInvalidCodePoint = "invalid unicode code point";
constexpr const char* kControlCharacter =
    "control character (\\u0000-\\u001F) found while parsing a string";
constexpr const char* kLoneLeadingSurrogate = "lone leading surrogate in hex escape";
constexpr const char* kUnexpectedEndOfHexEscape = "unexpected end of hex escape";
constexpr const char* kRecursionLimit = "recursion limit exceeded";

// Entering the 128th nested array or object fails.
constexpr int kDepthLimit = 128;

// Takes an int so that the -1 which peek returns at the end of the text can be passed straight in.
bool is_digit(int c) {
  return c >= '0' && c <= '9';
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Recursive descent over bytes. Faults are reported either where the reader
// stands (after the byte that gave it away) or one byte on, at a byte it only
// looked at; which of the two each fault uses is part of the reported texts.
// The parse records one NodeInfo per value in reading order; after the tree
// is complete, Document::index pairs them with the nodes.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  // Returns whether a root value began; fills `root` with what was read.
  bool run(Value& root) {
    // A root followed by other text is still kept: "1 x" yields the value 1 together with the
    // trailing characters fault.
    bool present = false;
    if (value(root, present) && skip_blank() >= 0) fail_peek(kTrailingCharacters);
    return present;
  }

  std::vector<NodeInfo> infos;
  // Null as long as no fault was found. The first fault ends the parse, because every caller
  // returns as soon as a step answers false.
  const char* error = nullptr;
  std::size_t error_offset = 0;

 private:
  int peek() const {
    // The cast keeps a byte of 0xFF apart from the -1 that means the end, which would be equal
    // where char is signed.
    return index_ < text_.size() ? static_cast<unsigned char>(text_[index_]) : -1;
  }

  int skip_blank() {
    while (index_ < text_.size()) {
      const char c = text_[index_];
      if (c != ' ' && c != '\n' && c != '\t' && c != '\r') break;
      ++index_;
    }
    return peek();
  }

  bool fail_at(const char* what, std::size_t offset) {
    error = what;
    error_offset = offset;
    return false;
  }
  bool fail_here(const char* what) { return fail_at(what, index_); }
  // Position columns count the bytes before an offset, so one byte on makes the column that of the
  // byte looked at. In "[1 2]" the 2 has index 3 and is reported at offset 4, column 4. At the end
  // of the text the offset stays at its size.
  bool fail_peek(const char* what) { return fail_at(what, std::min(text_.size(), index_ + 1)); }

  // Called once the scalar is complete, so index_ is its end. The slot recorded here is
  // provisional: array and object overwrite it for the values they hold.
  bool leaf(std::size_t begin, bool& present) {
    infos.push_back({begin, index_, 0, Slot::root, {}});
    present = true;
    return true;
  }

  // The return value says whether the read succeeded, `present` whether `out` holds something
  // worth keeping. They differ for an array or object that opened and then failed: false is
  // returned, but `present` is true and exactly one entry per kept node is in infos.
  bool value(Value& out, bool& present) {
    present = false;
    const int c = skip_blank();
    if (c < 0) return fail_peek(kEofValue);
    const std::size_t begin = index_;
    switch (c) {
      case 'n':
        ++index_;
        if (!ident("ull")) return false;
        out = nullptr;
        return leaf(begin, present);
      case 't':
        ++index_;
        if (!ident("rue")) return false;
        out = true;
        return leaf(begin, present);
      case 'f':
        ++index_;
        if (!ident("alse")) return false;
        out = false;
        return leaf(begin, present);
      case '-':
        ++index_;
        return number(out, begin, true) && leaf(begin, present);
      case '"': {
        ++index_;
        std::string text;
        if (!string(text)) return false;
        out = std::move(text);
        return leaf(begin, present);
      }
      case '[':
        return array(out, begin, present);
      case '{':
        return object(out, begin, present);
      default:
        if (is_digit(c)) return number(out, begin, false) && leaf(begin, present);
        return fail_peek(kExpectedValue);
    }
  }

  bool ident(std::string_view rest) {
    for (const char expected : rest) {
      if (index_ == text_.size()) return fail_here(kEofValue);
      // The byte is consumed before it is compared, so the reported offset lies after the wrong
      // one: "nux" fails at offset 3.
      if (text_[index_++] != expected) return fail_here(kExpectedIdent);
    }
    return true;
  }

  // Expects index_ after the sign, if there is one, while `begin` still points at the sign, so
  // that from_chars sees it. Whole numbers that fit 64 bits stay integers; a fraction, an exponent
  // or a larger number makes a double.
  bool number(Value& out, std::size_t begin, bool negative) {
    if (index_ == text_.size()) return fail_here(kEofValue);
    const char lead = text_[index_++];
    bool zero_significand = true;
    std::uint64_t integer = 0;
    bool integer_overflow = false;
    std::size_t integer_digits = 1;  // significant ones, for telling overflow from underflow
    if (lead == '0') {
      integer_digits = 0;
      // A leading zero must stand alone, so "01" is refused, while "0", "0.5" and "0e1" go on.
      if (is_digit(peek())) return fail_peek(kInvalidNumber);
    } else if (is_digit(lead)) {
      zero_significand = false;
      integer = static_cast<std::uint64_t>(lead - '0');
      while (is_digit(peek())) {
        const auto digit = static_cast<std::uint64_t>(text_[index_] - '0');
        // Tests before multiplying, so the sum cannot wrap. With 1844674407370955161 read so far,
        // a 5 still fits and gives the largest 64-bit value, but a 6 does not. From then on digits
        // are only counted, and the number is converted as a double.
        if (integer > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
          integer_overflow = true;
        } else if (!integer_overflow) {
          integer = integer * 10 + digit;
        }
        ++integer_digits;
        ++index_;
      }
    } else {
      return fail_here(kInvalidNumber);
    }

    bool fractional = false;
    std::size_t leading_fraction_zeros = 0;
    if (peek() == '.') {
      ++index_;
      const std::size_t digits_begin = index_;
      while (is_digit(peek())) {
        if (text_[index_] != '0') {
          zero_significand = false;
        } else if (zero_significand) {
          // Counts only the zeros ahead of the first nonzero digit; they place a number such as
          // 0.001 when from_chars reports it out of range.
          ++leading_fraction_zeros;
        }
        ++index_;
      }
      if (index_ == digits_begin) {
        return fail_peek(index_ < text_.size() ? kInvalidNumber : kEofValue);
      }
      fractional = true;
    }

    long long exponent = 0;
    if (peek() == 'e' || peek() == 'E') {
      ++index_;
      bool positive_exponent = true;
      if (peek() == '+') {
        ++index_;
      } else if (peek() == '-') {
        ++index_;
        positive_exponent = false;
      }
      if (index_ == text_.size()) return fail_here(kEofValue);
      const char first = text_[index_++];
      if (!is_digit(first)) return fail_here(kInvalidNumber);
      constexpr long long kExponentMax = std::numeric_limits<std::int32_t>::max();
      exponent = first - '0';
      bool exponent_overflow = false;
      while (is_digit(peek())) {
        const int digit = text_[index_++] - '0';
        if (exponent_overflow) continue;
        // Capping the exponent at the 32-bit maximum keeps the arithmetic in range however many
        // digits follow.
        if (exponent * 10 + digit > kExponentMax) {
          // Gives up on the spot rather than at the end of the number.
          if (!zero_significand && positive_exponent) return fail_here(kNumberOutOfRange);
          exponent_overflow = true;
        } else {
          exponent = exponent * 10 + digit;
        }
      }
      // Reached only when the significand is zero or the exponent is negative, so the result is a
      // zero that keeps its sign: "0e9999999999" gives 0.0 and "-1e-9999999999" gives -0.0.
      if (exponent_overflow) {
        out = negative ? -0.0 : 0.0;
        return true;
      }
      if (!positive_exponent) exponent = -exponent;
      // An exponent alone is enough to make the value a double: "1e2" becomes 100.0, not the
      // integer 100.
      fractional = true;
    }

    if (!fractional && !integer_overflow) {
      constexpr std::uint64_t kNegativeLimit = std::uint64_t{1} << 63;
      if (!negative) {
        out = integer;
        return true;
      }
      // Integers have no negative zero, so "-0" is stored as a double to keep its sign.
      if (integer == 0) {
        out = -0.0;
        return true;
      }
      // The magnitude 2^63 fits only as a negative number; casting and negating it would overflow,
      // hence the separate case. Anything below that limit goes on to the double conversion.
      if (integer <= kNegativeLimit) {
        out = integer == kNegativeLimit ? std::numeric_limits<std::int64_t>::min()
                                        : -static_cast<std::int64_t>(integer);
        return true;
      }
    }

    double number = 0;
    const char* first = text_.data() + begin;
    const char* last = text_.data() + index_;
    const auto parsed = std::from_chars(first, last, number);
    // from_chars leaves `number` untouched here and does not say which way it missed, so the
    // decimal magnitude decides. "1e400" has 1 digit and exponent 400, which makes 401 and is a
    // fault; "1e-400" makes -399 and becomes zero. For "0.001e-400" the two leading zeros give -2
    // - 400 = -402.
    if (parsed.ec == std::errc::result_out_of_range) {
      // Too large or too small for a double; only the former is a fault.
      const long long magnitude =
          (integer_digits > 0 ? static_cast<long long>(integer_digits)
                              : -static_cast<long long>(leading_fraction_zeros)) +
          exponent;
      if (magnitude > 0) return fail_here(kNumberOutOfRange);
      number = negative ? -0.0 : 0.0;
    } else if (std::isinf(number)) {
      return fail_here(kNumberOutOfRange);
    }
    out = number;
    return true;
  }

  // Starts after the opening quote and appends to `out`. Ordinary bytes are copied in whole runs;
  // only a quote, a backslash or a control character stops a run. Bytes of 0x80 and above pass
  // through until the check at the closing quote.
  bool string(std::string& out) {
    while (true) {
      const std::size_t run = index_;
      while (index_ < text_.size()) {
        const auto c = static_cast<unsigned char>(text_[index_]);
        if (c == '"' || c == '\\' || c < 0x20) break;
        ++index_;
      }
      out.append(text_.substr(run, index_ - run));
      if (index_ == text_.size()) return fail_here(kEofString);
      const char c = text_[index_++];
      if (c == '"') {
        // The whole string is scanned before its bytes are checked.
        if (!detail::is_valid_utf8(out)) return fail_here(kInvalidCodePoint);
        return true;
      }
      if (c != '\\') return fail_here(kControlCharacter);
      if (!escape(out)) return false;
    }
  }

  bool escape(std::string& out) {
    if (index_ == text_.size()) return fail_here(kEofString);
    switch (text_[index_++]) {
      case '"':
        out += '"';
        return true;
      case '\\':
        out += '\\';
        return true;
      case '/':
        out += '/';
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u':
        return unicode_escape(out);
      default:
        return fail_here(kInvalidEscape);
    }
  }

  bool unicode_escape(std::string& out) {
    char32_t unit = 0;
    if (!hex4(unit)) return false;
    // A trailing surrogate cannot come first. Letting it through would put a code point into `out`
    // that UTF-8 does not allow.
    if (unit >= 0xDC00 && unit <= 0xDFFF) return fail_here(kLoneLeadingSurrogate);
    if (unit < 0xD800 || unit > 0xDBFF) {
      unicode::append_utf8(out, unit);
      return true;
    }
    for (const char expected : {'\\', 'u'}) {
      if (index_ == text_.size()) return fail_here(kEofString);
      if (text_[index_++] != expected) return fail_here(kUnexpectedEndOfHexEscape);
    }
    char32_t trail = 0;
    if (!hex4(trail)) return false;
    if (trail < 0xDC00 || trail > 0xDFFF) return fail_here(kLoneLeadingSurrogate);
    // Joins the ten low bits of each half: for D83D and DE00, 0x3D shifted by 10 is 0xF400, and
    // with 0x200 and 0x10000 added this makes 0x1F600.
    unicode::append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (trail - 0xDC00));
    return true;
  }

  // Expects `unit` to be zero on entry. With fewer than four bytes left, it reports the end of the
  // string without looking at them, even if one is the closing quote.
  bool hex4(char32_t& unit) {
    if (text_.size() - index_ < 4) {
      index_ = text_.size();
      return fail_here(kEofString);
    }
    for (int i = 0; i < 4; ++i) {
      const int digit = hex_value(text_[index_++]);
      if (digit < 0) return fail_here(kInvalidEscape);
      unit = unit * 16 + static_cast<char32_t>(digit);
    }
    return true;
  }

  // Bounds the recursion through value, array and object, and with it that of index over the
  // finished tree. Scalars do not count. The bracket is consumed only on success, and a level is
  // given back only when its container closes, since a failure ends the parse.
  bool enter() {
    if (--depth_left_ == 0) return fail_peek(kRecursionLimit);
    ++index_;
    return true;
  }

  bool array(Value& out, std::size_t begin, bool& present) {
    if (!enter()) return false;
    out = Value::array();
    auto& items = *out.get_ptr<Value::array_t*>();
    // An index rather than a reference, because nested values push to infos and may move its
    // storage.
    const std::size_t self = infos.size();
    // Recorded before the items so that infos lists a parent ahead of its children, the order in
    // which index walks the tree. The end stays kOpen unless the closing bracket is reached.
    infos.push_back({begin, kOpen, 0, Slot::root, {}});
    present = true;
    for (bool first = true;; first = false) {
      int c = skip_blank();
      if (c < 0) return fail_peek(kEofList);
      if (c == ']') break;
      if (!first) {
        if (c != ',') return fail_peek(kExpectedListCommaOrEnd);
        ++index_;
        c = skip_blank();
        if (c == ']') return fail_peek(kTrailingComma);
        if (c < 0) return fail_peek(kEofValue);
      }
      Value item;
      bool item_present = false;
      const std::size_t item_info = infos.size();
      const bool ok = value(item, item_present);
      // An item that began is kept even if it then failed, so "[1, [2" leaves the tree [1,[2]]
      // with both arrays still open.
      if (item_present) {
        infos[item_info].slot = Slot::element;
        items.push_back(std::move(item));
      }
      if (!ok) return false;
    }
    ++index_;
    ++depth_left_;
    infos[self].end = index_;
    return true;
  }

  bool object(Value& out, std::size_t begin, bool& present) {
    if (!enter()) return false;
    out = Value::object();
    // Keys are checked here so that adding a member need not search the
    // members again.
    auto& members = static_cast<Value::object_t::Container&>(*out.get_ptr<Value::object_t*>());
    std::unordered_set<std::string> keys;
    const std::size_t self = infos.size();
    infos.push_back({begin, kOpen, 0, Slot::root, {}});
    present = true;
    for (bool first = true;; first = false) {
      int c = skip_blank();
      if (c == '}') break;
      if (c < 0) return fail_peek(kEofObject);
      if (!first) {
        if (c != ',') return fail_peek(kExpectedObjectCommaOrEnd);
        ++index_;
        c = skip_blank();
      }
      // An empty object has already left the loop above, so a closing brace here can only follow a
      // comma.
      if (c == '}') return fail_peek(kTrailingComma);
      if (c < 0) return fail_peek(kEofValue);
      if (c != '"') return fail_peek(kKeyMustBeString);
      ++index_;
      std::string key;
      if (!string(key)) return false;
      skip_blank();
      // Taken after the blanks, so in a well-formed member this is the offset of the colon.
      const std::size_t after_key = index_;
      const bool repeated = !keys.insert(key).second;
      if (repeated) infos[self].duplicates.push_back({key, after_key});
      c = peek();
      if (c < 0) return fail_peek(kEofObject);
      if (c != ':') return fail_peek(kExpectedColon);
      ++index_;
      Value member;
      bool member_present = false;
      const std::size_t member_info = infos.size();
      const bool ok = value(member, member_present);
      // The first value of a repeated key wins: {"a":1,"a":2} keeps 1 and lists "a" among the
      // object's duplicates. The later value is still parsed for its syntax, but its entries must
      // go, or index would pair every following node with the wrong one.
      if (repeated) {
        infos.erase(infos.begin() + static_cast<std::ptrdiff_t>(member_info), infos.end());
      } else if (member_present) {
        infos[member_info].slot = Slot::member;
        infos[member_info].after_key = after_key;
        members.emplace_back(std::move(key), std::move(member));
      }
      if (!ok) return false;
    }
    ++index_;
    ++depth_left_;
    infos[self].end = index_;
    return true;
  }

  std::string_view text_;
  std::size_t index_ = 0;
  int depth_left_ = kDepthLimit;
};

}  // namespace

// A discarded value stands for "nothing read", which sets it apart from a JSON null.
Document::Document() : root_(std::make_unique<Value>(Value::value_t::discarded)) {}
// The tree sits on the heap behind root_, so moving a document leaves the node addresses that key
// nodes_ as they are.
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

Document Document::read(std::string_view text) {
  Document document;
  // The parser keeps only a view, and position_at needs the text later, so both use the document's
  // own copy and the caller's text may go away.
  document.text_ = std::string(text);
  document.has_text_ = true;
  Parser parser(document.text_);
  Value root;
  // Also true for a partial tree, which is indexed like a complete one. Indexing waits until the
  // root is in place because nodes move while their containers grow.
  if (parser.run(root)) {
    *document.root_ = std::move(root);
    std::size_t next = 0;
    document.index(*document.root_, parser.infos, next);
  }
  if (parser.error != nullptr) {
    document.syntax_offset_ = parser.error_offset;
    document.syntax_error_ = Error{parser.error, document.position_at(parser.error_offset)};
  }
  return document;
}

Result<Document, Error> Document::parse(std::string_view text) {
  Document document = read(text);
  if (document.syntax_error_) return fail(*document.syntax_error_);
  return document;
}

Document Document::from_value(Value value) {
  Document document;
  *document.root_ = std::move(value);
  if (!document.root_->is_discarded()) {
    std::size_t next = 0;
    document.rank(*document.root_, Slot::root, next);
  }
  return document;
}

// Consumes one entry per node, parent first and children in stored order. This relies on the
// parser having left exactly one entry for each node it kept.
void Document::index(const Value& node, std::vector<detail::NodeInfo>& infos, std::size_t& next) {
  nodes_.emplace(&node, std::move(infos[next++]));
  if (const auto* items = node.get_ptr<const Value::array_t*>()) {
    for (const Value& item : *items) index(item, infos, next);
  } else if (const auto* members = node.get_ptr<const Value::object_t*>()) {
    for (const auto& member : *members) index(member.second, infos, next);
  }
}

// Uses a running count in place of byte offsets, with a container taking one more number when it
// closes. For {"a":[1]} the object gets 0 to 4, the array 1 to 3 and the number 2 to 2.
void Document::rank(const Value& node, detail::Slot slot, std::size_t& next) {
  detail::NodeInfo info;
  info.slot = slot;
  info.begin = next++;
  if (const auto* items = node.get_ptr<const Value::array_t*>()) {
    for (const Value& item : *items) rank(item, Slot::element, next);
    info.end = next++;
  } else if (const auto* members = node.get_ptr<const Value::object_t*>()) {
    for (const auto& member : *members) {
      // The key is read just before its value.
      const std::size_t after_key = next;
      rank(member.second, Slot::member, next);
      // Must follow the call to rank, which writes the member's whole entry and would overwrite an
      // earlier value.
      nodes_[&member.second].after_key = after_key;
    }
    info.end = next++;
  } else {
    info.end = info.begin;
  }
  nodes_[&node] = std::move(info);
}

// Finds a node by address, not by content: an equal copy of a node is unknown here and gives null.
const detail::NodeInfo* Document::info(const Value& node) const {
  const auto found = nodes_.find(&node);
  return found == nodes_.end() ? nullptr : &found->second;
}

std::optional<Position> Document::position_at(std::size_t offset) const {
  if (!has_text_ || offset == kOpen) return std::nullopt;
  Position position{1, 0};
  for (std::size_t i = 0; i < offset && i < text_.size(); ++i) {
    if (text_[i] == '\n') {
      ++position.line;
      position.column = 0;
    } else {
      ++position.column;
    }
  }
  return position;
}

std::optional<Position> Document::position_after(const Value& node) const {
  const detail::NodeInfo* found = info(node);
  if (found == nullptr) return std::nullopt;
  return position_at(found->end);
}

std::optional<Position> Document::position_after_key(const Value& object,
                                                     std::string_view key) const {
  const auto* members = object.get_ptr<const Value::object_t*>();
  // Besides something that is no object, this turns away an object that does not belong to this
  // document.
  if (members == nullptr || info(object) == nullptr) return std::nullopt;
  for (const auto& member : *members) {
    if (member.first != key) continue;
    const detail::NodeInfo* found = info(member.second);
    return found == nullptr ? std::nullopt : position_at(found->after_key);
  }
  return std::nullopt;
}

Value Document::release() && {
  // The keys point into the tree that is about to leave, so they are dropped first; position
  // lookups find no node afterwards.
  nodes_.clear();
  Value value = std::move(*root_);
  *root_ = Value(Value::value_t::discarded);
  return value;
}

}  // namespace qelvo::json
