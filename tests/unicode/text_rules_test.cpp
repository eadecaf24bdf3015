// The rules the program applies to page text, on one table of inputs that
// have tripped editions up before: letters and digits beyond the first plane,
// marks, joiners, letter-like symbols and the special casings. Both editions
// run this file, so both give these answers.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "bridge/modules/module_request.h"
#include "shell/label.h"
#include "support/regex/regex.h"
#include "support/unicode/unicode.h"

namespace qelvo {
namespace {

struct NameCase {
  const char* text;
  bool passes;  // the label rule, which event names follow too
};

constexpr NameCase kNameCases[] = {
    {"main", true},
    {"my-event:ready/2_x", true},
    {"\xF0\x90\x90\x80", true},              // U+10400 Deseret capital long I, a letter
    {"\xF0\x9D\x9F\x8E", true},              // U+1D7CE mathematical bold digit zero
    {"\xF0\xA0\x80\x80", true},              // U+20000, an ideograph past the first plane
    {"\xF0\x9E\xA4\x80", true},              // U+1E900 Adlam capital alif
    {"\xF0\x91\x81\xA6", true},              // U+11066 Brahmi digit zero
    {"\xE2\x85\xAB\xC2\xBD\xC2\xB2", true},  // Ⅻ½²: letter and other numbers
    {"\xC4\xB0stanbul", true},               // İ
    {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", true},
    {"\xD9\xA3\xE0\xA5\xAB", true},  // Arabic-Indic three, Devanagari five
    {"a\xCC\x81", false},            // a mark is a word character, not a letter
    {"a\xE2\x80\x8D"
     "b",
     false},  // zero-width joiner
    {"a\xE2\x80\xBF"
     "b",
     false},                      // U+203F undertie (connector punctuation)
    {"\xF0\x9F\x98\x80", false},  // an emoji
    {"\xF0\x9D\x84\x9E", false},  // U+1D11E musical symbol G clef
    {"\xE2\x82\xAC", false},      // €
    {"a b", false},
    {"a.b", false},
    {"\xED\xA0\x80", false},  // an encoded surrogate reads as U+FFFD
};

TEST(TextRules, LabelRule) {
  for (const NameCase& c : kNameCases) {
    EXPECT_EQ(shell::is_valid_label(c.text), c.passes) << c.text;
  }
}

TEST(TextRules, EventNameRule) {
  for (const NameCase& c : kNameCases) {
    const auto decoded = bridge::decode_module_request(json::Value::parse(
        std::string(R"({"module":"Event","message":{"cmd":"emit","event":)") +
        json::Value(c.text).dump(-1, ' ', false, json::Value::error_handler_t::replace) + "}}"));
    if (c.passes) {
      EXPECT_TRUE(decoded.ok()) << c.text << ": " << decoded.error();
    } else {
      ASSERT_FALSE(decoded.ok()) << c.text;
      EXPECT_EQ(decoded.error(), bridge::kBadEventNameText);
    }
  }
}

TEST(TextRules, OpenPattern) {
  const auto pattern = Regex::compile(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)");
  ASSERT_TRUE(pattern.ok());
  const std::pair<const char*, bool> cases[] = {
      {"https://\xF0\x90\x90\x80\xF0\x90\x90\x80", true},  // two U+10400
      {"https://\xF0\x9D\x9F\x8E"
       "a",
       true},  // a digit past the first plane
      {"https://\xF0\xA0\x80\x80/", true},
      {"https://\xCC\x81x", true},           // a mark starts the word
      {"https://\xE2\x80\xBFx", true},       // connector punctuation
      {"https://\xE2\x80\x8Dx", true},       // zero-width joiner
      {"https://\xC2\xBDx", false},          // ½ is numeric, not a word character
      {"https://\xF0\x9F\x98\x80x", false},  // an emoji
      {"https://\xE2\x85\xAB", false},       // one word character and nothing more
      {"mailto:\xC4\xB0x", true},
      {"tel:\xD9\xA3\xD9\xA4", true},
      {"HTTPS://ab", false},
  };
  for (const auto& [address, matches] : cases) {
    EXPECT_EQ(pattern->search(address), matches) << address;
  }
}

TEST(TextRules, WithLowerCasing) {
  const std::pair<const char*, const char*> cases[] = {
      {"FireFox", "firefox"},
      {"XDG-OPEN", "xdg-open"},
      {"\xC4\xB0stanbul", "i\xCC\x87stanbul"},  // İ becomes two characters
      {"F\xC4\xB0REFOX", "fi\xCC\x87refox"},    // so this is not "firefox"
      {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3 A", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82 a"},  // final sigma
      {"\xCE\xA3\xCE\x91\xCE\xA3", "\xCF\x83\xCE\xB1\xCF\x82"},
      {"\xCE\xA3", "\xCF\x83"},                    // alone: no word to end
      {"A\xCE\xA3\xCC\x81", "a\xCF\x82\xCC\x81"},  // a mark after is skipped
      {"A\xCE\xA3\xCC\x81"
       "B",
       "a\xCF\x83\xCC\x81"
       "b"},                                                          // a letter after: medial
      {"1\xCE\xA3", "1\xCF\x83"},                                     // a digit is not cased
      {"\xE2\x84\xA6\xE2\x84\xAA\xE2\x84\xAB", "\xCF\x89k\xC3\xA5"},  // ohm, kelvin, angstrom
      {"\xE1\xBA\x9E", "\xC3\x9F"},                                   // capital sharp s
      {"\xC7\x85", "\xC7\x86"},                                       // title-case digraph Dž
      {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},                       // U+10400 → U+10428
      {"\xF0\x9E\xA4\x80", "\xF0\x9E\xA4\xA2"},                       // U+1E900 → U+1E922
      {"\xE1\x82\xA0", "\xE2\xB4\x80"},                               // Georgian capital an
      {"", ""},
  };
  for (const auto& [text, lowered] : cases) {
    EXPECT_EQ(unicode::to_lower(text), lowered) << text;
  }
}

}  // namespace
}  // namespace qelvo
