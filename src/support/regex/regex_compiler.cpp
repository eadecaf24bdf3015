// Lowers a Node tree to instructions. Counted repetition is expanded into
// copies, so the instruction budget is checked as code is emitted.
#include <algorithm>

#include "support/regex/regex_program.h"

namespace qelvo::regex_detail {

namespace {

using Op = Instruction::Op;

// Tells whether a match has to begin at the text start. True is a promise, while false only means
// that it was not proved: "^a|b" is false because one branch can start elsewhere, and "(^a)?"
// because the group may be skipped. Reading the front child relies on the parser never building an
// empty concatenation.
bool starts_at_text_start(const Node& node) {
  switch (node.kind) {
    case Node::Kind::kTextStart:
      return true;
    case Node::Kind::kConcat:
      return starts_at_text_start(node.children.front());
    case Node::Kind::kAlternate:
      return std::all_of(node.children.begin(), node.children.end(), starts_at_text_start);
    case Node::Kind::kRepeat:
      return node.min > 0 && starts_at_text_start(node.children.front());
    default:
      return false;
  }
}

// Appends instructions to the caller's vector in tree order. Jump targets are indexes into that
// vector, so forward branches are emitted blank and patched once their destination is known.
class Compiler {
 public:
  explicit Compiler(std::vector<Instruction>& code) : code_(code) {}

  // False once the budget is spent; the partial code is then discarded.
  bool compile(const Node& node) {
    switch (node.kind) {
      case Node::Kind::kEmpty:
        return true;
      case Node::Kind::kLiteral:
        return emit({Op::kChar, node.literal, 0, 0});
      case Node::Kind::kAnyButNewline:
        return emit({Op::kAnyButNewline, 0, 0, 0});
      case Node::Kind::kClass:
        return emit({Op::kClass, 0, static_cast<std::uint32_t>(node.class_index), 0});
      case Node::Kind::kTextStart:
        return emit({Op::kTextStart, 0, 0, 0});
      case Node::Kind::kTextEnd:
        return emit({Op::kTextEnd, 0, 0, 0});
      case Node::Kind::kConcat:
        return std::all_of(node.children.begin(), node.children.end(),
                           [this](const Node& child) { return compile(child); });
      case Node::Kind::kAlternate:
        return compile_alternate(node);
      case Node::Kind::kRepeat:
        return compile_repeat(node);
    }
    return false;
  }

 private:
  std::uint32_t here() const { return static_cast<std::uint32_t>(code_.size()); }

  bool emit(Instruction instruction) {
    if (code_.size() >= kMaxInstructions) return false;
    code_.push_back(instruction);
    return true;
  }

  // Points a split's preferred branch at `preferred` and the other at `other`.
  void patch_split(std::uint32_t at, std::uint32_t preferred, std::uint32_t other) {
    code_[at].x = preferred;
    code_[at].y = other;
  }

  // Each branch but the last gets a split before it and a jump after it. For "a|b" the code is 0
  // split to 1 or 3, 1 a, 2 jump to 4, 3 b.
  bool compile_alternate(const Node& node) {
    std::vector<std::uint32_t> exits;
    for (std::size_t i = 0; i < node.children.size(); ++i) {
      const bool last = i + 1 == node.children.size();
      if (last) return compile(node.children[i]) && patch_exits(exits);
      const std::uint32_t split = here();
      if (!emit({Op::kSplit, 0, 0, 0}) || !compile(node.children[i])) return false;
      exits.push_back(here());
      if (!emit({Op::kJump, 0, 0, 0})) return false;
      patch_split(split, split + 1, here());
    }
    return true;
  }

  bool patch_exits(const std::vector<std::uint32_t>& exits) {
    for (std::uint32_t at : exits) code_[at].x = here();
    return true;
  }

  // Emits the required copies first, then a loop or the optional copies. Nested counts multiply,
  // so (a{10}){10} takes a hundred literals. A count of {0} emits nothing and matches the empty
  // text.
  bool compile_repeat(const Node& node) {
    const Node& body = node.children.front();
    const int required = node.min;
    // Stops one copy short, because the unbounded case turns the last required copy into the loop
    // body.
    for (int i = 0; i + 1 < required; ++i) {
      if (!compile(body)) return false;
    }
    if (node.max == kUnbounded) {
      if (required > 0) {
        // The last required copy loops back on itself: x+ needs one copy.
        const std::uint32_t start = here();
        if (!compile(body)) return false;
        const std::uint32_t split = here();
        if (!emit({Op::kSplit, 0, 0, 0})) return false;
        order(split, start, here(), node.greedy);
        return true;
      }
      // For "x*" the code is 0 split to 1 or 3, 1 x, 2 jump to 0.
      const std::uint32_t split = here();
      if (!emit({Op::kSplit, 0, 0, 0}) || !compile(body)) return false;
      if (!emit({Op::kJump, 0, split, 0})) return false;
      order(split, split + 1, here(), node.greedy);
      return true;
    }
    if (required > 0 && !compile(body)) return false;
    std::vector<std::uint32_t> splits;
    // Each optional copy has its own split, and all of them leave to the common end: x{2,4}
    // becomes x, x, split, x, split, x, with both splits exiting to index 6.
    for (int i = required; i < node.max; ++i) {
      splits.push_back(here());
      if (!emit({Op::kSplit, 0, 0, 0}) || !compile(body)) return false;
    }
    for (std::uint32_t split : splits) order(split, split + 1, here(), node.greedy);
    return true;
  }

  void order(std::uint32_t split, std::uint32_t more, std::uint32_t done, bool greedy) {
    if (greedy) {
      patch_split(split, more, done);
    } else {
      patch_split(split, done, more);
    }
  }

  std::vector<Instruction>& code_;
};

}  // namespace

Result<Program, RegexError> compile_program(Syntax syntax) {
  Program program;
  Compiler compiler(program.code);
  // Refusing code that exactly fills the budget leaves room for the final match instruction. No
  // single place in the pattern is to blame, so the offset is 0.
  if (!compiler.compile(syntax.root) || program.code.size() >= kMaxInstructions) {
    return fail(invalid_syntax(0, "pattern too large once repetitions are expanded"));
  }
  program.code.push_back({Op::kMatch, 0, 0, 0});
  // Class instructions hold indexes into this list, so its order must stay as the parser built it.
  program.classes = std::move(syntax.classes);
  program.anchored_at_start = starts_at_text_start(syntax.root);
  return program;
}

}  // namespace qelvo::regex_detail
