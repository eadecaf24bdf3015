// Facts the core asks of the platform (ICU on Linux, the national-language
// and IDN functions on Windows). Both builds run this file: the two answers
// must agree wherever the program depends on them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/unicode/unicode.h"
#include "support/url/idna.h"

namespace qelvo {
namespace {

struct CharacterCase {
  char32_t c;
  bool alphabetic;
  bool numeric;
  bool word;
};

TEST(CharacterFacts, AgreeAcrossScripts) {
  const CharacterCase cases[] = {
      {U'a', true, false, true},    {U'Z', true, false, true},
      {U'7', false, true, true},    {U'_', false, false, true},
      {U'-', false, false, false},  {U' ', false, false, false},
      {U'.', false, false, false},  {U'ß', true, false, true},
      {U'é', true, false, true},    {U'窗', true, false, true},
      {U'ن', true, false, true},    {U'٣', false, true, true},   // Arabic-Indic three
      {U'५', false, true, true},    {U'Ⅻ', true, true, true},    // a letter number
      {U'½', false, true, false},   {U'²', false, true, false},  // other numbers
      {0x0301, false, false, true},                              // combining acute: a mark
      {0x200D, false, false, true},                              // zero-width joiner: join control
      {0x203F, false, false, true},                              // undertie: connector punctuation
      {U'€', false, false, false},  {U'😀', false, false, false},
      {0x20000, true, false, true},  // an ideograph beyond the first plane
  };
  for (const CharacterCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<uint32_t>(c.c));
    EXPECT_EQ(unicode::is_alphabetic(c.c), c.alphabetic);
    EXPECT_EQ(unicode::is_numeric(c.c), c.numeric);
    EXPECT_EQ(unicode::is_word_character(c.c), c.word);
  }
}

TEST(CharacterFacts, FullLowerCasing) {
  const std::pair<const char*, const char*> cases[] = {
      {"FireFox", "firefox"},
      {"Google Chrome", "google chrome"},
      {"XDG-OPEN", "xdg-open"},
      {"\u0130stanbul", "i\u0307stanbul"},  // one character becomes two
      {"\u00C9COLE", "\u00E9cole"},
      {"\u039F\u0394\u039F\u03A3 A", "\u03BF\u03B4\u03BF\u03C2 a"},  // final sigma
      {"\u03A3\u0391\u03A3", "\u03C3\u03B1\u03C2"},
      {"\u2126", "\u03C9"},  // ohm sign
      {"\u212A", "k"},       // kelvin sign
      {"", ""},
  };
  for (const auto& [text, lowered] : cases) {
    EXPECT_EQ(unicode::to_lower(text), lowered) << text;
  }
}

TEST(DomainToAscii, EncodesMapsAndRefuses) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"example.com", "example.com"},
      {"EXAMPLE.Com.", "example.com."},
      {"b\u00FCcher.de", "xn--bcher-kva.de"},
      {"B\u00DCCHER.de", "xn--bcher-kva.de"},
      {"m\u00FCnchen\u3002de", "xn--mnchen-3ya.de"},  // ideographic full stop
      {"\u4F8B\u3048.\u30C6\u30B9\u30C8", "xn--r8jz45g.xn--zckzah"},
      {"xn--bcher-kva.de", "xn--bcher-kva.de"},
      {"a..b", "a..b"},
      {"xn--a\u00FC.de", std::nullopt},  // an encoded label must be ASCII
  };
  for (const auto& [domain, ascii] : cases) {
    EXPECT_EQ(url::domain_to_ascii(domain), ascii) << domain;
  }
}

}  // namespace
}  // namespace qelvo
