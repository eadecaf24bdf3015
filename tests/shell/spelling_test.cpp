/*
 * Checks which spelling dictionaries follow from LANGUAGE and LANG. Entries of LANGUAGE come first
 * and LANG's after them, each without its encoding or modifier and listed once; en_US stands in
 * when no language is left.
 */
#include "shell/gtk/spelling.h"

#include <gtest/gtest.h>

namespace qelvo::shell::gtk {
namespace {

struct LocaleCase {
  const char* language;  // LANGUAGE, or unset
  const char* lang;      // LANG, or unset
  std::vector<std::string> dictionaries;
};

TEST(SpellingTest, DictionariesFollowLanguageThenLangWithEnglishWhenTheyNameNone) {
  const LocaleCase cases[] = {
      {nullptr, nullptr, {"en_US"}},
      {"", "", {"en_US"}},
      {nullptr, "C", {"en_US"}},
      {nullptr, "C.UTF-8", {"en_US"}},
      {"POSIX", "C.UTF-8", {"en_US"}},
      {nullptr, "de_DE.UTF-8", {"de_DE"}},
      {nullptr, "sr_RS.UTF-8@latin", {"sr_RS"}},
      {nullptr, "de_DE@euro", {"de_DE"}},
      {"fr_FR:de_DE", "en_GB.UTF-8", {"fr_FR", "de_DE", "en_GB"}},
      // The same language twice, and empty entries between the colons.
      {"de_DE::de_DE.UTF-8:", "de_DE.UTF-8", {"de_DE"}},
      {"pt-BR", nullptr, {"pt_BR"}},
      {"nl", "C.UTF-8", {"nl"}},
  };
  for (const auto& c : cases) {
    // Both values go in as arguments, so the process environment need not change. Unset ones are
    // spelt out because a null char pointer must not be streamed.
    EXPECT_EQ(spelling_languages(c.language, c.lang), c.dictionaries)
        << "LANGUAGE=" << (c.language ? c.language : "(unset)")
        << " LANG=" << (c.lang ? c.lang : "(unset)");
  }
}

}  // namespace
}  // namespace qelvo::shell::gtk
