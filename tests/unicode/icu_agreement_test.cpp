// The generated tables against ICU, an independent reading of the Unicode
// data, for every code point that ICU's own (older) Unicode version has
// assigned. Code points assigned later are left out: ICU knows nothing of
// them yet.
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/uversion.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "code_point_facts.h"
#include "support/unicode/unicode.h"

namespace qelvo {
namespace {

std::string icu_lower(const std::string& utf8) {
  const std::u16string source = unicode::utf8_to_utf16(utf8);
  // Room for three units per source unit and a few more. If a result still did not fit, ICU would
  // report a failure and the text returned below would show up as a mismatch.
  std::u16string lowered(source.size() * 3 + 8, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length =
      u_strToLower(reinterpret_cast<UChar*>(lowered.data()), static_cast<int32_t>(lowered.size()),
                   reinterpret_cast<const UChar*>(source.data()),
                   static_cast<int32_t>(source.size()), "", &status);
  if (U_FAILURE(status)) return "(ICU failed)";
  // Cuts off the unused nulls, which would otherwise count as part of the text.
  lowered.resize(static_cast<size_t>(length));
  return unicode::utf16_to_utf8(lowered);
}

// Builds the same three bits as answer_for from ICU's properties, so that the two structs compare
// directly. "A" gives 1 + 4 = 5, "5" gives 2 + 4 = 6, "_" gives 4, and the fraction U+00BD gives
// 2, being a number but no word character.
qelvo::testing::CodePointAnswer icu_answer(char32_t c) {
  const auto cp = static_cast<UChar32>(c);
  const int8_t type = u_charType(cp);
  const bool alphabetic = u_hasBinaryProperty(cp, UCHAR_ALPHABETIC);
  // Goes by general category, not numeric value: the ideograph U+4E00 means one but is a letter,
  // so it is not numeric.
  const bool numeric =
      type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
  const bool word = alphabetic || u_hasBinaryProperty(cp, UCHAR_JOIN_CONTROL) ||
                    type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK ||
                    type == U_ENCLOSING_MARK || type == U_DECIMAL_DIGIT_NUMBER ||
                    type == U_CONNECTOR_PUNCTUATION;
  qelvo::testing::CodePointAnswer answer;
  answer.facts = static_cast<uint8_t>((alphabetic ? 1 : 0) | (numeric ? 2 : 0) | (word ? 4 : 0));

  std::string utf8;
  unicode::append_utf8(utf8, c);
  answer.lower = unicode::utf8_to_utf32(icu_lower(utf8));
  return answer;
}

std::string show(const qelvo::testing::CodePointAnswer& answer) {
  std::string text = "facts " + std::to_string(answer.facts) + " lower";
  for (char32_t c : answer.lower) {
    char hex[16];
    std::snprintf(hex, sizeof hex, " %04X", static_cast<unsigned>(c));
    text += hex;
  }
  return text;
}

TEST(IcuAgreement, EveryCodePointIcuHasAssigned) {
  size_t compared = 0;
  size_t differing = 0;
  for (char32_t c = 0; c < qelvo::testing::kCodePointEnd; ++c) {
    // Surrogates and private-use code points have categories of their own, so they are compared
    // too.
    if (u_charType(static_cast<UChar32>(c)) == U_UNASSIGNED) continue;
    ++compared;
    const auto ours = qelvo::testing::answer_for(c);
    const auto icu = icu_answer(c);
    if (ours == icu) continue;
    // Only the first 200 differences are printed, but all are counted for the final check.
    if (++differing <= 200) {
      char cp[16];
      std::snprintf(cp, sizeof cp, "U+%04X", static_cast<unsigned>(c));
      ADD_FAILURE() << cp << ": ICU " << show(icu) << ", tables " << show(ours);
    }
  }
  EXPECT_EQ(differing, 0u) << "of " << compared << " code points (ICU " << U_ICU_VERSION << ")";
}

// Whole texts, where casing depends on the neighbours.
TEST(IcuAgreement, LowerCasingInContext) {
  // Most rows test the capital sigma U+03A3, which becomes the final form U+03C2 only after a
  // cased letter and with none following, ignorable characters being skipped. "A", sigma, U+0301
  // therefore ends in the final form, and adding "B" undoes that. The "B" is a literal of its own
  // because \x81B would be read as one escape.
  const char* texts[] = {
      "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3 A",
      "\xCE\xA3\xCE\x91\xCE\xA3",
      "A\xCE\xA3\xCC\x81",
      "A\xCE\xA3\xCC\x81"
      "B",
      "A.\xCE\xA3",
      "A'\xCE\xA3'",
      "\xCE\xA3'A",
      "\xCD\x85\xCE\xA3",  // U+0345: cased and ignorable
      "A\xCE\xA3\xCD\x85",
      "\xC4\xB0\xC4\xB0I",
      "\xF0\x90\x90\x80\xCE\xA3",
      "1\xCE\xA3",
  };
  for (const char* text : texts) {
    EXPECT_EQ(unicode::to_lower(text), icu_lower(text)) << text;
  }
}

}  // namespace
}  // namespace qelvo
