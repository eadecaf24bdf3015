// The words' own rules: which catalogue a Windows language tag picks, and how
// values go into a translated text.
#include "shell/words.h"

#include <gtest/gtest.h>

namespace qelvo::shell::words {
namespace {

TEST(Words, TheUsersLanguageTagPicksTheCatalogue) {
  const struct {
    const char* tag;
    Language language;
  } cases[] = {
      {"zh-CN", Language::kSimplifiedChinese},
      {"zh-SG", Language::kSimplifiedChinese},
      {"zh-Hans", Language::kSimplifiedChinese},
      {"zh-Hans-HK", Language::kSimplifiedChinese},
      {"zh-TW", Language::kTraditionalChinese},
      {"zh-HK", Language::kTraditionalChinese},
      {"zh-MO", Language::kTraditionalChinese},
      {"zh-Hant", Language::kTraditionalChinese},
      {"ZH-tw", Language::kTraditionalChinese},
      {"zh_TW", Language::kTraditionalChinese},
      // No region says which script: English rather than a guess.
      {"zh", Language::kEnglish},
      {"en-US", Language::kEnglish},
      {"ja-JP", Language::kEnglish},
      // A prefix of a tag is not the tag.
      {"zh-CNX", Language::kEnglish},
      {"zh-Hantx", Language::kEnglish},
      {"", Language::kEnglish},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(language_for_tag(c.tag), c.language) << c.tag;
  }
}

TEST(Words, ValuesGoWhereTheTranslationPutsThem) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"{host} refused the connection.", "a.test refused the connection."},
      {"无法从 {host} 加载 {name}。", "无法从 a.test 加载 x{name}y。"},
      // Unknown names and a lone brace stay as they are.
      {"{other} {host", "{other} {host"},
      {"}{host}{", "}a.test{"},
      {"", ""},
  };
  for (const auto& c : cases) {
    // A value's own braces are never read as a placeholder.
    EXPECT_EQ(fill(c.text, {{"host", "a.test"}, {"name", "x{name}y"}}), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace qelvo::shell::words
