// Recursive-descent parser from pattern text to Node trees. Recursion follows
// group nesting only, which is capped, so no pattern can exhaust the stack.
#include <optional>

#include "support/regex/regex_syntax.h"
#include "support/unicode/unicode.h"

namespace qelvo::regex_detail {

namespace {

// Result of reading one escape or one bracket item. When is_class is set, class_escape holds the
// answer; otherwise literal does, and class_escape means nothing.
struct Escape {
  bool is_class = false;
  char32_t literal = 0;
  ClassEscape class_escape = ClassEscape::kWord;
};

// Four runs that surround the digits and letters in ASCII. Underscore is included, the space is
// not.
bool is_ascii_punctuation(char32_t c) {
  return (c >= U'!' && c <= U'/') || (c >= U':' && c <= U'@') || (c >= U'[' && c <= U'`') ||
         (c >= U'{' && c <= U'~');
}

bool is_digit(char32_t c) {
  return c >= U'0' && c <= U'9';
}

// Returns -1 for anything but a hex digit, which callers use to find the end of a number.
int hex_value(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a') + 10;
  if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A') + 10;
  return -1;
}

std::string utf8_of(char32_t c) {
  std::string text;
  unicode::append_utf8(text, c);
  return text;
}

// Each grammar level calls the next: alternation, concatenation, repetition, atom, and from a
// group back to alternation. All of them move the shared pos_ forward and fill the Node they are
// given. A false result normally means error_ is set and the parse is over; parse_hex_digits is
// the exception and leaves the report to its caller.
class Parser {
 public:
  explicit Parser(std::u32string_view pattern) : pattern_(pattern) {}

  Result<Syntax, RegexError> run() {
    Syntax syntax;
    if (parse_alternation(syntax.root)) {
      if (!at_end()) fail_invalid(pos_, "unmatched ')'");  // the only thing that stops a branch
    }
    if (error_) return fail(std::move(*error_));
    syntax.classes = std::move(classes_);
    return syntax;
  }

 private:
  bool at_end() const { return pos_ >= pattern_.size(); }
  // Past the end this yields U+0000, which a pattern may also contain, so test at_end or has where
  // the two must be told apart.
  char32_t peek(std::size_t ahead = 0) const {
    return pos_ + ahead < pattern_.size() ? pattern_[pos_ + ahead] : U'\0';
  }
  bool has(std::size_t ahead) const { return pos_ + ahead < pattern_.size(); }

  bool fail_invalid(std::size_t offset, std::string_view what) {
    // The first error wins, so a later and more general report cannot replace the precise one.
    if (!error_) error_ = invalid_syntax(offset, what);
    return false;
  }
  bool fail_unsupported(std::size_t offset, std::string_view what) {
    if (!error_) error_ = unsupported_syntax(offset, what);
    return false;
  }

  // Reads branches up to the end of the pattern or a ')', which is left for the caller: a group
  // consumes it, while at the top level it is an error. A single branch is passed up without a
  // wrapper, so an alternation node has at least two children.
  bool parse_alternation(Node& out) {
    std::vector<Node> branches;
    for (;;) {
      Node branch;
      if (!parse_concat(branch)) return false;
      branches.push_back(std::move(branch));
      if (at_end() || peek() != U'|') break;
      ++pos_;
    }
    if (branches.size() == 1) {
      out = std::move(branches.front());
    } else {
      out.kind = Node::Kind::kAlternate;
      out.children = std::move(branches);
    }
    return true;
  }

  // As with alternation, a single item is passed up unwrapped. With no items, as between the bars
  // of "a||b", the node is left as it was constructed.
  bool parse_concat(Node& out) {
    std::vector<Node> items;
    while (!at_end() && peek() != U'|' && peek() != U')') {
      Node item;
      if (!parse_repeat(item)) return false;
      items.push_back(std::move(item));
    }
    if (items.size() == 1) {
      out = std::move(items.front());
    } else if (!items.empty()) {
      out.kind = Node::Kind::kConcat;
      out.children = std::move(items);
    }
    return true;
  }

  // A '{' counts as a quantifier wherever it follows an atom, so a literal brace has to be
  // escaped.
  bool at_quantifier() const {
    if (at_end()) return false;
    const char32_t c = peek();
    return c == U'*' || c == U'+' || c == U'?' || c == U'{';
  }

  bool parse_repeat(Node& out) {
    if (!parse_atom(out)) return false;
    if (!at_quantifier()) return true;
    const std::size_t quantifier_offset = pos_;
    // A group holding one item collapses to that item, so "(^)*" is turned down here just like
    // "^*".
    if (out.kind == Node::Kind::kTextStart || out.kind == Node::Kind::kTextEnd) {
      return fail_invalid(quantifier_offset, "nothing to repeat before quantifier");
    }
    int min = 0;
    int max = 0;
    if (!parse_quantifier(min, max)) return false;
    bool greedy = true;
    if (!at_end() && peek() == U'?') {
      greedy = false;
      ++pos_;
    } else if (!at_end() && peek() == U'+') {
      return fail_unsupported(pos_, "possessive quantifier");
    }
    if (at_quantifier()) return fail_invalid(pos_, "quantifier follows another quantifier");

    Node repeat;
    repeat.kind = Node::Kind::kRepeat;
    repeat.min = min;
    repeat.max = max;
    repeat.greedy = greedy;
    // The atom has to move into the new node before out is overwritten with it.
    repeat.children.push_back(std::move(out));
    out = std::move(repeat);
    return true;
  }

  bool parse_quantifier(int& min, int& max) {
    switch (peek()) {
      case U'*':
        ++pos_;
        min = 0;
        max = kUnbounded;
        return true;
      case U'+':
        ++pos_;
        min = 1;
        max = kUnbounded;
        return true;
      case U'?':
        ++pos_;
        min = 0;
        max = 1;
        return true;
      // Only '{' can arrive here, because the caller has already seen a quantifier character.
      default:
        return parse_braces(min, max);
    }
  }

  // Reads the decimal count at pos_, if any. A count above the cap is an
  // error rather than a silent clamp.
  std::optional<int> parse_count() {
    if (at_end() || !is_digit(peek())) return std::nullopt;
    const std::size_t start = pos_;
    long value = 0;
    while (!at_end() && is_digit(peek())) {
      value = value * 10 + static_cast<long>(peek() - U'0');
      // Testing after each digit keeps the value small, so a very long run of digits cannot
      // overflow it.
      if (value > kMaxRepeatCount) {
        fail_invalid(start, "repetition count above " + std::to_string(kMaxRepeatCount));
        return std::nullopt;
      }
      ++pos_;
    }
    return static_cast<int>(value);
  }

  // Reads {3} as 3 to 3, {3,} as 3 or more and {3,5} as 3 to 5. The lower bound is mandatory, so
  // {,5} is an error. Errors about the form point at the opening brace.
  bool parse_braces(int& min, int& max) {
    const std::size_t open = pos_;
    ++pos_;
    const std::optional<int> low = parse_count();
    // An empty result from parse_count means either no digits or a count above the cap. Checking
    // error_ first tells them apart, here and for the upper bound.
    if (error_) return false;
    if (!low) return fail_invalid(open, "'{' must start {n}, {n,} or {n,m}; write \\{ for a brace");
    min = *low;
    max = *low;
    if (!at_end() && peek() == U',') {
      ++pos_;
      max = kUnbounded;
      if (!at_end() && peek() != U'}') {
        const std::optional<int> high = parse_count();
        if (error_) return false;
        if (!high) {
          return fail_invalid(open, "'{' must start {n}, {n,} or {n,m}; write \\{ for a brace");
        }
        max = *high;
      }
    }
    if (at_end() || peek() != U'}') {
      return fail_invalid(open, "'{' must start {n}, {n,} or {n,m}; write \\{ for a brace");
    }
    ++pos_;
    // The unbounded marker is not a count, so it is kept out of the comparison.
    if (max != kUnbounded && max < min) return fail_invalid(open, "repetition range out of order");
    return true;
  }

  // Runs only with a character available that is neither '|' nor ')', since the concatenation loop
  // stops at those. Stray closing brackets and braces are errors and not literals.
  bool parse_atom(Node& out) {
    const std::size_t offset = pos_;
    const char32_t c = peek();
    switch (c) {
      case U'(':
        return parse_group(out);
      case U'[':
        return parse_class(out);
      case U'.':
        ++pos_;
        out.kind = Node::Kind::kAnyButNewline;
        return true;
      case U'^':
        ++pos_;
        out.kind = Node::Kind::kTextStart;
        return true;
      case U'$':
        ++pos_;
        out.kind = Node::Kind::kTextEnd;
        return true;
      case U'*':
      case U'+':
      case U'?':
        return fail_invalid(offset, "nothing to repeat before quantifier");
      case U'{':
        return fail_invalid(offset, "'{' must follow something to repeat; write \\{ for a brace");
      case U'}':
        return fail_invalid(offset, "unmatched '}'; write \\} for a brace");
      case U']':
        return fail_invalid(offset, "unmatched ']'; write \\] for a bracket");
      case U'\\': {
        Escape escape;
        if (!parse_escape(escape, /*in_class=*/false)) return false;
        if (escape.is_class) {
          // Outside brackets, \d and its kin become a class with a single escape, so the compiler
          // needs no separate instruction for them.
          CharClass char_class;
          char_class.escapes.push_back(escape.class_escape);
          set_class(out, std::move(char_class));
        } else {
          out.kind = Node::Kind::kLiteral;
          out.literal = escape.literal;
        }
        return true;
      }
      default:
        ++pos_;
        out.kind = Node::Kind::kLiteral;
        out.literal = c;
        return true;
    }
  }

  void set_class(Node& out, CharClass char_class) {
    out.kind = Node::Kind::kClass;
    // The index is taken before the push and is therefore the position of the new entry.
    out.class_index = classes_.size();
    classes_.push_back(std::move(char_class));
  }

  // Names the construct behind "(?" so that an unsupported feature is reported
  // as such, not as a mysterious parse failure.
  bool reject_group_extension(std::size_t open) {
    // pos_ is still on the '?', so rest[1] is the character that selects the extension.
    const std::u32string_view rest = pattern_.substr(pos_);
    struct Known {
      std::u32string_view prefix;
      std::string_view name;
    };
    // The first matching prefix wins, so longer ones must come before their own beginnings: "?<="
    // and "?<!" would otherwise be reported as named groups.
    static constexpr Known kKnown[] = {
        {U"?=", "lookahead"},          {U"?!", "negative lookahead"},
        {U"?<=", "lookbehind"},        {U"?<!", "negative lookbehind"},
        {U"?<", "named group"},        {U"?P<", "named group"},
        {U"?'", "named group"},        {U"?P=", "named backreference"},
        {U"?>", "atomic group"},       {U"?#", "comment group"},
        {U"?|", "branch reset group"}, {U"?R", "recursion"},
        {U"?&", "recursion"},          {U"?(", "conditional group"},
    };
    for (const Known& known : kKnown) {
      if (rest.starts_with(known.prefix)) return fail_unsupported(open, known.name);
    }
    // Digits and '+' are reported as recursion, as in (?1) and (?+1), while '-' is taken as the
    // start of flags, as in (?-i).
    if (rest.size() > 1 && (is_digit(rest[1]) || rest[1] == U'+' || rest[1] == U'-')) {
      return fail_unsupported(open, rest[1] == U'-' ? "inline flags" : "recursion");
    }
    // Runs after the table, so that (?R) is called recursion and not a flag.
    if (rest.size() > 1 && ((rest[1] >= U'a' && rest[1] <= U'z') ||
                            (rest[1] >= U'A' && rest[1] <= U'Z') || rest[1] == U'^')) {
      return fail_unsupported(open, "inline flags");
    }
    return fail_invalid(open, "unknown group syntax after '(?'");
  }

  // "(" and "(?:" are treated alike: the contents go straight into out, with no node for the group
  // and nothing captured.
  bool parse_group(Node& out) {
    const std::size_t open = pos_;
    ++pos_;
    if (!at_end() && peek() == U'?') {
      if (!has(1) || peek(1) != U':') return reject_group_extension(open);
      pos_ += 2;
    }
    // Counts open groups, not groups in total, so "(a)(b)" never goes beyond depth 1. The counter
    // is not restored on failure, because an error ends the whole parse.
    if (++depth_ > kMaxGroupNesting) {
      return fail_invalid(open, "groups nested deeper than " + std::to_string(kMaxGroupNesting));
    }
    if (!parse_alternation(out)) return false;
    --depth_;
    // The alternation succeeded, so it stopped either at the end or at the ')' stepped over next.
    if (at_end()) return fail_invalid(open, "missing ')'");
    ++pos_;
    return true;
  }

  // Collects single characters, ranges and class escapes up to the closing bracket. The finished
  // class is registered only on success.
  bool parse_class(Node& out) {
    const std::size_t open = pos_;
    ++pos_;
    CharClass char_class;
    if (!at_end() && peek() == U'^') {
      char_class.negated = true;
      ++pos_;
    }
    // A ']' in first place is not taken as a literal, so both "[]" and "[^]" are errors.
    if (!at_end() && peek() == U']') {
      return fail_invalid(open, "empty character class; write \\] for a bracket");
    }
    for (;;) {
      if (at_end()) return fail_invalid(open, "missing ']'");
      if (peek() == U']') break;
      const std::size_t first_offset = pos_;
      Escape first;
      if (!parse_class_atom(first)) return false;
      // A '-' forms a range only with something other than ']' after it. In "[a-]" it is a
      // literal, and in "[-a]" it has already been read as the first item.
      const bool is_range = !at_end() && peek() == U'-' && has(1) && peek(1) != U']';
      if (!is_range) {
        if (first.is_class) {
          char_class.escapes.push_back(first.class_escape);
        } else {
          // A single character is stored as a range of one, so "[ax-z]" holds a to a and x to z.
          char_class.ranges.emplace_back(first.literal, first.literal);
        }
        continue;
      }
      // Reached only when a range follows, so "[\d-x]" fails while "[\d-]" is accepted.
      if (first.is_class) return fail_invalid(first_offset, "a class escape cannot start a range");
      ++pos_;  // '-'
      const std::size_t last_offset = pos_;
      Escape last;
      if (!parse_class_atom(last)) return false;
      if (last.is_class) return fail_invalid(last_offset, "a class escape cannot end a range");
      if (last.literal < first.literal) {
        return fail_invalid(first_offset, "character range out of order");
      }
      char_class.ranges.emplace_back(first.literal, last.literal);
    }
    ++pos_;  // ']'
    set_class(out, std::move(char_class));
    return true;
  }

  // Reads one bracket item; callers make sure that one is there. A '^' that is not in first place
  // arrives here and is an ordinary literal.
  bool parse_class_atom(Escape& out) {
    const char32_t c = peek();
    if (c == U'\\') return parse_escape(out, /*in_class=*/true);
    if (c == U'[') {
      // Gives forms such as "[[:alpha:]]" their own message, ahead of the general one for a bare
      // bracket.
      if (peek(1) == U':' || peek(1) == U'=' || peek(1) == U'.') {
        return fail_unsupported(pos_, "POSIX class syntax inside brackets");
      }
      return fail_invalid(pos_, "'[' inside a class; write \\[ for a bracket");
    }
    ++pos_;
    out.literal = c;
    return true;
  }

  // Needs exactly count digits: for \x41 the value goes 4, then 65. On failure pos_ may already
  // have moved and value may be partial, and the caller records the error.
  bool parse_hex_digits(std::size_t count, char32_t& value) {
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const int digit = at_end() ? -1 : hex_value(peek());
      if (digit < 0) return false;
      value = value * 16 + static_cast<char32_t>(digit);
      ++pos_;
    }
    return true;
  }

  bool parse_braced_code_point(std::size_t offset, char32_t& value) {
    ++pos_;  // '{'
    value = 0;
    std::size_t digits = 0;
    while (!at_end() && hex_value(peek()) >= 0) {
      value = value * 16 + static_cast<char32_t>(hex_value(peek()));
      ++pos_;
      if (++digits > 6 || value > 0x10FFFF) {
        return fail_invalid(offset, "code point escape above U+10FFFF");
      }
    }
    if (digits == 0 || at_end() || peek() != U'}') {
      return fail_invalid(offset, "\\u{...} needs hex digits and a closing '}'");
    }
    ++pos_;
    return true;
  }

  // Starts on the backslash and leaves pos_ after the whole escape. Errors point at the backslash.
  // in_class only changes the wording of one message, so the same escapes work inside and outside
  // brackets.
  bool parse_escape(Escape& out, bool in_class) {
    const std::size_t offset = pos_;
    ++pos_;  // '\'
    if (at_end()) return fail_invalid(offset, "pattern ends with a lone '\\'");
    const char32_t c = peek();
    ++pos_;
    // Both helpers return true so that a case can fill the result and report success in one
    // statement.
    const auto class_escape = [&out](ClassEscape escape) {
      out.is_class = true;
      out.class_escape = escape;
      return true;
    };
    const auto literal = [&out](char32_t value) {
      out.literal = value;
      return true;
    };
    switch (c) {
      case U'w':
        return class_escape(ClassEscape::kWord);
      case U'W':
        return class_escape(ClassEscape::kNotWord);
      case U'd':
        return class_escape(ClassEscape::kDigit);
      case U'D':
        return class_escape(ClassEscape::kNotDigit);
      case U's':
        return class_escape(ClassEscape::kSpace);
      case U'S':
        return class_escape(ClassEscape::kNotSpace);
      case U'n':
        return literal(U'\n');
      case U'r':
        return literal(U'\r');
      case U't':
        return literal(U'\t');
      case U'f':
        return literal(U'\f');
      case U'v':
        return literal(U'\v');
      case U'0':
        // A digit after \0 would read as an octal number, so \01 is refused instead of being split
        // into U+0000 and "1".
        if (!at_end() && is_digit(peek())) return fail_unsupported(offset, "octal escape");
        return literal(U'\0');
      case U'x': {
        char32_t value = 0;
        if (!parse_hex_digits(2, value)) return fail_invalid(offset, "\\x needs two hex digits");
        return literal(value);
      }
      case U'u': {
        char32_t value = 0;
        if (!at_end() && peek() == U'{') {
          if (!parse_braced_code_point(offset, value)) return false;
          return literal(value);
        }
        if (!parse_hex_digits(4, value)) return fail_invalid(offset, "\\u needs four hex digits");
        return literal(value);
      }
      case U'b':
      case U'B':
        return fail_unsupported(offset, in_class ? "\\b inside a class" : "word boundary");
      case U'p':
      case U'P':
        return fail_unsupported(offset, "Unicode property escape");
      case U'k':
        return fail_unsupported(offset, "named backreference");
      case U'A':
      case U'z':
      case U'Z':
      case U'G':
        return fail_unsupported(offset, "anchor escape");
      case U'c':
        return fail_unsupported(offset, "control-letter escape");
      case U'Q':
      case U'E':
        return fail_unsupported(offset, "quoted sequence \\Q...\\E");
      default:
        break;
    }
    if (c >= U'1' && c <= U'9') return fail_unsupported(offset, "backreference");
    // Letters not handled above, the space and non-ASCII characters have no escaped form and fall
    // through to the error.
    if (is_ascii_punctuation(c)) return literal(c);
    return fail_invalid(offset, "unknown escape \\" + utf8_of(c));
  }

  // Only a view: the pattern text must outlive the parser.
  std::u32string_view pattern_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  // Filled in the order in which classes are completed; nodes refer to entries by index, so
  // nothing may be removed or reordered.
  std::vector<CharClass> classes_;
  std::optional<RegexError> error_;
};

}  // namespace

Result<Syntax, RegexError> parse_pattern(std::u32string_view pattern) {
  return Parser(pattern).run();
}

}  // namespace qelvo::regex_detail
