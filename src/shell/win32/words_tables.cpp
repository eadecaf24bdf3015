// The catalogues compiled into the executable, in the user's interface
// language: the one the web view is given, so that the program's own words
// and the engine's agree.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "shell/win32/catalogue_tables.h"
#include "shell/win32/user_language.h"
#include "shell/words.h"

namespace qelvo::shell::win32 {

std::wstring user_interface_language() {
  // Declared here because our Windows 7 headers level may hide it.
  constexpr DWORD kAllowNeutralNames = 0x08000000;  // LOCALE_ALLOW_NEUTRAL_NAMES
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  const LCID language = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
  if (LCIDToLocaleName(language, name, LOCALE_NAME_MAX_LENGTH, kAllowNeutralNames) == 0) return {};
  return name;
}

}  // namespace qelvo::shell::win32

namespace qelvo::shell::words {

namespace {

using win32::Catalogue;
using win32::CatalogueEntry;

// "zh-CN", "en-US": the user's interface language as a tag, ASCII only.
std::string user_language_tag() {
  std::string tag;
  for (wchar_t c : win32::user_interface_language()) tag += c < 0x80 ? static_cast<char>(c) : '?';
  return tag;
}

const Catalogue* user_catalogue() {
  switch (language_for_tag(user_language_tag())) {
    case Language::kSimplifiedChinese:
      return &win32::simplified_catalogue();
    case Language::kTraditionalChinese:
      return &win32::traditional_catalogue();
    case Language::kEnglish:
      break;
  }
  return nullptr;
}

}  // namespace

const char* catalogue_text(const char* context, const char* english, const char* plural,
                           unsigned long count) {
  // The language is read once: the words of one run do not change midway.
  static const Catalogue* const catalogue = user_catalogue();
  if (!catalogue) return nullptr;
  const std::string key = context ? std::string(context) + '\004' + english : english;
  const auto entries = catalogue->entries;
  const auto found = std::lower_bound(entries.begin(), entries.end(), key,
                                      [](const CatalogueEntry& entry, const std::string& k) {
                                        return std::strcmp(entry.key, k.c_str()) < 0;
                                      });
  if (found == entries.end() || key != found->key) return nullptr;
  const bool other = plural && catalogue->rule == win32::PluralRule::kOneAndOther && count != 1;
  const char* text = found->forms[other ? 1 : 0];
  return text;
}

}  // namespace qelvo::shell::words
