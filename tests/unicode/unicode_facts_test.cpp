// Character facts and lower-casing, from the generated tables, checked on
// both editions; and the Windows edition against every answer the Linux
// edition gives.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "code_point_facts.h"
#include "support/unicode/unicode.h"
#include "support/unicode/unicode_tables.h"

namespace qelvo {
namespace {

struct CharacterCase {
  char32_t c;
  bool alphabetic;
  bool numeric;
  bool word;
};

TEST(CharacterFacts, AcrossScriptsAndPlanes) {
  const CharacterCase cases[] = {
      {U'a', true, false, true},       {U'Z', true, false, true},
      {U'7', false, true, true},       {U'_', false, false, true},
      {U'-', false, false, false},     {U' ', false, false, false},
      {U'.', false, false, false},     {U'ß', true, false, true},
      {U'窗', true, false, true},      {U'ن', true, false, true},
      {U'٣', false, true, true},       {U'५', false, true, true},
      {U'Ⅻ', true, true, true},  // a letter number is alphabetic too
      {U'½', false, true, false},      {U'²', false, true, false},  // other numbers
      {0x0301, false, false, true},                                 // combining acute: a mark
      {0x0345, true, false, true},                                  // a mark that is alphabetic
      {0x200D, false, false, true},                                 // zero-width joiner
      {0x203F, false, false, true},                                 // connector punctuation
      {U'€', false, false, false},     {U'😀', false, false, false},
      {0x10400, true, false, true},    // Deseret capital long I
      {0x1D7CE, false, true, true},    // mathematical bold digit zero
      {0x1D11E, false, false, false},  // musical symbol
      {0x20000, true, false, true},    // an ideograph
      {0x31350, true, false, true},    // first of CJK extension H
      {0xE0100, false, false, true},   // variation selector: a mark
      {0xD800, false, false, false},   // a surrogate
      {0x10FFFF, false, false, false}, {0x110000, false, false, false},  // past the end
  };
  for (const CharacterCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "U+" << std::hex << static_cast<uint32_t>(c.c));
    EXPECT_EQ(unicode::is_alphabetic(c.c), c.alphabetic);
    EXPECT_EQ(unicode::is_numeric(c.c), c.numeric);
    EXPECT_EQ(unicode::is_word_character(c.c), c.word);
  }
}

TEST(CharacterFacts, TablesNameTheirUnicodeVersion) {
  EXPECT_STREQ(unicode::tables::kUnicodeVersion, "15.0.0");
}

#ifdef QELVO_FACTS_WRITE
// The Linux edition writes its answer for every code point, for the Windows
// edition to compare with.
TEST(EditionsAgree, WriteEveryAnswer) {
  const std::string answers = qelvo::testing::write_answers();
  std::ofstream(QELVO_FACTS_WRITE, std::ios::binary) << answers;
  // Whatever was written must read back as this edition's own answers.
  EXPECT_TRUE(qelvo::testing::compare_answers(answers).empty());
}
#endif

#ifdef QELVO_FACTS_READ
TEST(EditionsAgree, EveryCodePointAsOnLinux) {
  std::ifstream in(QELVO_FACTS_READ, std::ios::binary);
  ASSERT_TRUE(in) << QELVO_FACTS_READ
                  << " is missing: run the Linux tests first (ctest --preset linux -R unicode)";
  std::stringstream text;
  text << in.rdbuf();
  const auto differences = qelvo::testing::compare_answers(text.str());
  for (size_t i = 0; i < differences.size() && i < 200; ++i) {
    const auto& d = differences[i];
    char cp[16];
    std::snprintf(cp, sizeof cp, "U+%04X", static_cast<unsigned>(d.c));
    ADD_FAILURE() << cp << ": Linux " << d.expected << ", here " << d.actual;
  }
  EXPECT_EQ(differences.size(), 0u) << "code points that answer differently";
}
#endif

}  // namespace
}  // namespace qelvo
