/*
 * Checks the context rules of domain labels by looking up each code point's packed record in the
 * IDNA tables. The joiner check looks at a joiner's neighbours, while the bidi check makes one
 * pass over the label and judges its start, contents and end. A caller first asks whether any
 * label holds right-to-left text and, if one does, applies the bidi rule to all labels of the
 * name.
 */
#include "support/url/idna_label_rules.h"

#include <initializer_list>

#include "support/url/idna_tables.h"

namespace qelvo::url::detail {

namespace {

using idna_tables::BidiClass;
using idna_tables::JoiningType;

constexpr char32_t kZeroWidthNonJoiner = 0x200C;
constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr uint8_t kViramaClass = 9;

BidiClass bidi_class(char32_t c) {
  return idna_tables::bidi_class_of(idna_tables::record_of(c));
}

JoiningType joining_type(char32_t c) {
  return idna_tables::joining_type_of(idna_tables::record_of(c));
}

bool follows_virama(std::u32string_view label, size_t i) {
  return i > 0 &&
         idna_tables::combining_class_of(idna_tables::record_of(label[i - 1])) == kViramaClass;
}

// The joining type of the first non-transparent code point from `i` going
// in `step` direction, or non-joining at the label's end.
JoiningType joining_type_towards(std::u32string_view label, size_t i, int step) {
  // The index moves before it is read, so the code point at the starting position is itself never
  // tested, and the bounds keep the step inside the label.
  while ((step < 0 && i > 0) || (step > 0 && i + 1 < label.size())) {
    i += step;
    const JoiningType type = joining_type(label[i]);
    if (type != JoiningType::kTransparent) return type;
  }
  return JoiningType::kNonJoining;
}

// The letter before must be able to join to what follows it and the letter after to what precedes
// it; dual-joining letters serve on either side.
bool joins_across(std::u32string_view label, size_t i) {
  const JoiningType before = joining_type_towards(label, i, -1);
  const JoiningType after = joining_type_towards(label, i, +1);
  return (before == JoiningType::kLeft || before == JoiningType::kDual) &&
         (after == JoiningType::kRight || after == JoiningType::kDual);
}

bool is_any_of(BidiClass c, std::initializer_list<BidiClass> classes) {
  for (const BidiClass one : classes) {
    if (c == one) return true;
  }
  return false;
}

}  // namespace

bool joiners_in_context(std::u32string_view label) {
  for (size_t i = 0; i < label.size(); ++i) {
    if (label[i] == kZeroWidthJoiner && !follows_virama(label, i)) return false;
    // A joiner at the start of a label fails here: it has no virama before it, and the search to
    // the left finds nothing and reports non-joining.
    if (label[i] == kZeroWidthNonJoiner && !follows_virama(label, i) && !joins_across(label, i)) {
      return false;
    }
  }
  return true;
}

bool has_right_to_left(std::u32string_view label) {
  for (const char32_t c : label) {
    if (is_any_of(bidi_class(c), {BidiClass::kR, BidiClass::kAL, BidiClass::kAN})) return true;
  }
  return false;
}

bool meets_bidi_rule(std::u32string_view label) {
  if (label.empty()) return true;
  const BidiClass first = bidi_class(label[0]);
  const bool right_to_left = first == BidiClass::kR || first == BidiClass::kAL;
  // A digit is not a strong start, so once the rule applies to a name, a label such as "1a" fails
  // although its characters are allowed further on.
  if (!right_to_left && first != BidiClass::kL) return false;

  bool european_digit = false;
  bool arabic_digit = false;
  BidiClass last = first;  // the last class other than a mark
  for (const char32_t c : label) {
    const BidiClass type = bidi_class(c);
    const bool allowed =
        is_any_of(type, {BidiClass::kEN, BidiClass::kES, BidiClass::kCS, BidiClass::kET,
                         BidiClass::kON, BidiClass::kBN, BidiClass::kNSM}) ||
        (right_to_left ? is_any_of(type, {BidiClass::kR, BidiClass::kAL, BidiClass::kAN})
                       : type == BidiClass::kL);
    if (!allowed) return false;
    european_digit = european_digit || type == BidiClass::kEN;
    arabic_digit = arabic_digit || type == BidiClass::kAN;
    // Trailing marks do not count as the end: a right-to-left letter, a European digit and a mark
    // end in the digit and pass, whereas a letter followed by a separator fails.
    if (type != BidiClass::kNSM) last = type;
  }
  if (right_to_left) {
    return !(european_digit && arabic_digit) &&
           is_any_of(last, {BidiClass::kR, BidiClass::kAL, BidiClass::kEN, BidiClass::kAN});
  }
  return is_any_of(last, {BidiClass::kL, BidiClass::kEN});
}

}  // namespace qelvo::url::detail
