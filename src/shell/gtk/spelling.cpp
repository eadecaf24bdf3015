/*
 * Turns the locale variables into an ordered list of dictionary names and hands it to a WebKit
 * context. Each entry is cut down to a bare tag or dropped, then added unless it is already there,
 * so the first mention settles its place in the preference. The parser works on its two arguments
 * alone; check_spelling reads the environment for it.
 */
#include "shell/gtk/spelling.h"

#include <glib.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace qelvo::shell::gtk {

namespace {

constexpr const char* kFallbackLanguage = "en_US";

// "de_DE.UTF-8@euro" → "de_DE"; nothing for names that say no language.
std::string language_of(std::string_view locale) {
  // With neither mark present the search gives npos, and substr then keeps the whole name.
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale.empty() || locale == "C" || locale == "POSIX") return {};
  std::string tag(locale);
  // Some write "de-DE"; the dictionaries are named "de_DE".
  std::replace(tag.begin(), tag.end(), '-', '_');
  return tag;
}

void add_once(std::vector<std::string>& languages, std::string language) {
  if (language.empty()) return;
  if (std::find(languages.begin(), languages.end(), language) == languages.end()) {
    languages.push_back(std::move(language));
  }
}

}  // namespace

std::vector<std::string> spelling_languages(const char* language_variable,
                                            const char* lang_variable) {
  std::vector<std::string> languages;
  std::string_view list = language_variable ? language_variable : "";
  while (!list.empty()) {
    const auto colon = list.find(':');
    add_once(languages, language_of(list.substr(0, colon)));
    // An empty entry adds nothing: "de_DE::en_GB" gives de_DE, en_GB.
    list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
  }
  add_once(languages, language_of(lang_variable ? lang_variable : ""));
  if (languages.empty()) languages.emplace_back(kFallbackLanguage);
  return languages;
}

void check_spelling(WebKitWebContext* context) {
  const auto languages = spelling_languages(std::getenv("LANGUAGE"), std::getenv("LANG"));
  std::vector<const gchar*> list;
  // These pointers borrow from `languages`, which must stay alive and unchanged until the call
  // below returns.
  for (const auto& language : languages) list.push_back(language.c_str());
  list.push_back(nullptr);
  webkit_web_context_set_spell_checking_languages(context, list.data());
  // The engine keeps only the languages it has a dictionary for.
  const gchar* const* loaded = webkit_web_context_get_spell_checking_languages(context);
  // Null and an empty array both mean that no dictionary was found.
  if (!loaded || !*loaded) {
    const gchar* fallback[] = {kFallbackLanguage, nullptr};
    webkit_web_context_set_spell_checking_languages(context, fallback);
  }
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
}

}  // namespace qelvo::shell::gtk
