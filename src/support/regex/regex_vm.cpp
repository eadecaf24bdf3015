// State-set simulation of a Program. Each input position is visited once and
// each instruction at most once per position, so a search costs
// O(text length x program size) time and O(program size) memory, whatever
// the text; nothing recurses.
#include <utility>

#include "support/regex/regex_program.h"

namespace qelvo::regex_detail {

namespace {

using Op = Instruction::Op;

// A set of instruction indexes with O(1) insert, lookup and clear.
class StateSet {
 public:
  explicit StateSet(std::size_t capacity) : dense_(capacity), sparse_(capacity) {}

  bool contains(std::uint32_t state) const {
    const std::uint32_t slot = sparse_[state];
    return slot < size_ && dense_[slot] == state;
  }
  void insert(std::uint32_t state) {
    sparse_[state] = static_cast<std::uint32_t>(size_);
    dense_[size_++] = state;
  }
  void clear() { size_ = 0; }
  bool empty() const { return size_ == 0; }
  const std::uint32_t* begin() const { return dense_.data(); }
  const std::uint32_t* end() const { return dense_.data() + size_; }

 private:
  std::vector<std::uint32_t> dense_;
  std::vector<std::uint32_t> sparse_;
  std::size_t size_ = 0;
};

class Matcher {
 public:
  Matcher(const Program& program, std::u32string_view text)
      : program_(program), text_(text), current_(program.code.size()), next_(program.code.size()) {
    pending_.reserve(2 * program.code.size());
  }

  bool run() {
    for (std::size_t pos = 0;; ++pos) {
      if ((pos == 0 || !program_.anchored_at_start) && follow(current_, 0, pos)) return true;
      if (current_.empty() && program_.anchored_at_start) return false;
      if (pos == text_.size()) return false;
      const char32_t c = text_[pos];
      next_.clear();
      for (std::uint32_t state : current_) {
        if (consumes(program_.code[state], c) && follow(next_, state + 1, pos + 1)) return true;
      }
      std::swap(current_, next_);
    }
  }

 private:
  bool at_text_end(std::size_t pos) const {
    return pos == text_.size() || (pos + 1 == text_.size() && text_[pos] == U'\n');
  }

  bool consumes(const Instruction& instruction, char32_t c) const {
    switch (instruction.op) {
      case Op::kChar:
        return c == instruction.ch;
      case Op::kAnyButNewline:
        return c != U'\n';
      case Op::kClass:
        return program_.classes[instruction.x].matches(c);
      default:
        return false;
    }
  }

  // Adds `start` and everything reachable from it without consuming input.
  // True as soon as a match is reachable: the caller only asks whether one
  // exists, so there is no need to prefer one match over another.
  bool follow(StateSet& set, std::uint32_t start, std::size_t pos) {
    pending_.clear();
    pending_.push_back(start);
    while (!pending_.empty()) {
      const std::uint32_t state = pending_.back();
      pending_.pop_back();
      if (set.contains(state)) continue;
      set.insert(state);
      const Instruction& instruction = program_.code[state];
      switch (instruction.op) {
        case Op::kMatch:
          return true;
        case Op::kJump:
          pending_.push_back(instruction.x);
          break;
        case Op::kSplit:
          pending_.push_back(instruction.y);
          pending_.push_back(instruction.x);
          break;
        case Op::kTextStart:
          if (pos == 0) pending_.push_back(state + 1);
          break;
        case Op::kTextEnd:
          if (at_text_end(pos)) pending_.push_back(state + 1);
          break;
        default:
          break;  // consuming instructions wait for the next code point
      }
    }
    return false;
  }

  const Program& program_;
  std::u32string_view text_;
  StateSet current_;
  StateSet next_;
  std::vector<std::uint32_t> pending_;
};

}  // namespace

bool search_program(const Program& program, std::u32string_view text) {
  return Matcher(program, text).run();
}

}  // namespace qelvo::regex_detail
