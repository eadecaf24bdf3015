// The contextual rules a label of an international domain name must meet
// beyond the status of each code point: the joiners' contexts and the bidi
// rule.
#pragma once

#include <string_view>

namespace qelvo::url::detail {

// A zero-width joiner must follow a virama; a zero-width non-joiner must
// follow a virama or stand between letters that join across it (skipping
// transparent marks on either side).
bool joiners_in_context(std::u32string_view label);

// Whether the label holds right-to-left text or Arabic digits, which makes
// the whole name subject to the bidi rule.
bool has_right_to_left(std::u32string_view label);

// The bidi rule for each label of such a name: a label starts with a strong
// direction and then uses only the classes allowed in that direction, ends
// in a letter or digit of it, and a right-to-left label does not mix
// European and Arabic digits. Empty labels have nothing to check.
bool meets_bidi_rule(std::u32string_view label);

}  // namespace qelvo::url::detail
