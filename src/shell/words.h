// The program's own words in the user's language: English in the sources,
// translated through the catalogues in po/, which the build compiles for each
// edition (gettext on Linux, tables inside the executable on Windows).
//
// Texts that pages or scripts read (error texts answered to a page, the
// failed-start report, the window caption) are not words of this kind: they
// stay as they are and never pass through here.
//
// Adding a word: write it in English where it is shown, inside tr() (or
// tr_n() when it counts something, mark() when it sits in a table and tr()
// is called where it is shown), with {name} for every value put into it;
// fill() puts the values in after the lookup, so a translation may move
// them. Then build the target `catalogue_update` and translate the new
// entries in po/zh_CN.po and po/zh_TW.po.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace qelvo::shell::words {

// `english` in the user's language; English itself when the catalogue has
// no translation for it.
std::string tr(const char* english);
// The same, for a text that one context alone makes clear to a translator
// (a separator, a tag).
std::string tr_in(const char* context, const char* english);
// The form of a counted text that `count` takes in the user's language;
// languages differ in how many forms they have and which count takes which.
std::string tr_n(const char* singular, const char* plural, unsigned long count);

// Marks a text for the catalogue where it is defined; tr() looks it up where
// it is shown.
constexpr const char* mark(const char* english) {
  return english;
}

using Values = std::initializer_list<std::pair<std::string_view, std::string_view>>;
// `text` with every {name} replaced by its value, in one pass: a value that
// holds braces itself is never read as a placeholder. Unknown names stay.
std::string fill(std::string_view text, Values values);

// The language the words are shown in, as a page's lang attribute wants it
// ("en", "zh-CN", "zh-TW").
std::string language_tag();

// The catalogues there are.
enum class Language { kEnglish, kSimplifiedChinese, kTraditionalChinese };

// The catalogue for the user's interface language as Windows names it
// ("zh-CN", "zh-Hant-TW", "en-US"): Simplified for the mainland and
// Singapore, Traditional for Taiwan, Hong Kong and Macao, English else.
// Inline: the Windows catalogues below the core pick with it.
inline Language language_for_tag(std::string_view tag) {
  std::string lower;
  for (char c : tag) {
    if (c == '_') c = '-';
    lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  const auto is = [&](std::string_view prefix) {
    return lower.starts_with(prefix) &&
           (lower.size() == prefix.size() || lower[prefix.size()] == '-');
  };
  if (is("zh-hans") || is("zh-cn") || is("zh-sg")) return Language::kSimplifiedChinese;
  if (is("zh-hant") || is("zh-tw") || is("zh-hk") || is("zh-mo")) {
    return Language::kTraditionalChinese;
  }
  return Language::kEnglish;
}

// What each backend's catalogue answers (its own qelvo_words library):
// the translation of `english` (in `context`, when not null), in the form
// that `count` takes when `plural` is given; null when it has none.
const char* catalogue_text(const char* context, const char* english, const char* plural,
                           unsigned long count);

}  // namespace qelvo::shell::words
