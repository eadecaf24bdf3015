/*
 * Gives the shell its user-facing text by asking the backend's catalogue_text and falling back to
 * the English source when it answers null. Counted texts fall back by the English rule: the
 * singular for 1, the plural otherwise. Values go in afterwards through fill, so catalogue entries
 * keep their {name} marks.
 */
#include "shell/words.h"

#include <algorithm>

namespace qelvo::shell::words {

std::string tr(const char* english) {
  const char* found = catalogue_text(nullptr, english, nullptr, 1);
  return found ? found : english;
}

std::string tr_in(const char* context, const char* english) {
  const char* found = catalogue_text(context, english, nullptr, 1);
  return found ? found : english;
}

std::string tr_n(const char* singular, const char* plural, unsigned long count) {
  if (const char* found = catalogue_text(nullptr, singular, plural, count)) return found;
  return count == 1 ? singular : plural;
}

std::string fill(std::string_view text, Values values) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    // An opening brace with no closing one ends the loop, and the rest is copied unchanged: with a
    // = 3, "{a} of {b" becomes "3 of {b".
    const size_t open = text.find('{', at);
    const size_t close = open == std::string_view::npos ? open : text.find('}', open);
    if (close == std::string_view::npos) break;
    out += text.substr(at, open - at);
    const std::string_view name = text.substr(open + 1, close - open - 1);
    const auto value = std::find_if(values.begin(), values.end(),
                                    [&](const auto& pair) { return pair.first == name; });
    out += value != values.end() ? value->second : text.substr(open, close - open + 1);
    at = close + 1;
  }
  return out += text.substr(std::min(at, text.size()));
}

std::string language_tag() {
  // TRANSLATORS: the language of this catalogue as a web page's lang
  // attribute names it (BCP 47): zh-CN, zh-TW.
  return tr_in("html lang", "en");
}

}  // namespace qelvo::shell::words
