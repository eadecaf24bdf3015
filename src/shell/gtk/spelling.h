// Spell checking in the page's text fields, in the user's languages. The
// engine checks with the hunspell dictionaries that are installed (through
// Enchant) and puts its suggestions in the context menu.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace qelvo::shell::gtk {

// The dictionaries to check with, in the order of preference, from the
// locale's LANGUAGE (a colon list) and then LANG ("de_DE.UTF-8" → "de_DE"):
// American English when they name no language.
std::vector<std::string> spelling_languages(const char* language_variable,
                                            const char* lang_variable);

// Turns spell checking on for every web view of `context`, in the languages
// of the process's locale, or in English when no dictionary of them is
// installed.
void check_spelling(WebKitWebContext* context);

}  // namespace qelvo::shell::gtk
