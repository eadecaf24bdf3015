// The catalogues through gettext, under the program's own text domain. The
// language is the locale's, with LANGUAGE before it: the engine's and GTK's
// own words are looked up the same way, so all of a window speaks one
// language.
#include <libintl.h>
#include <unistd.h>

#include <string>

#include "shell/words.h"

namespace qelvo::shell::words {

namespace {

constexpr const char* kDomain = "qelvochat";

// A build that runs from its own tree finds the catalogues it compiled there,
// before any installed ones; an installed program has only the system's.
const char* locale_folder() {
#ifdef QELVO_BUILD_LOCALE_DIR
  if (access(QELVO_BUILD_LOCALE_DIR, F_OK) == 0) return QELVO_BUILD_LOCALE_DIR;
#endif
  return QELVO_LOCALE_DIR;
}

const char* domain() {
  static const char* const bound = [] {
    bindtextdomain(kDomain, locale_folder());
    // GTK and the pages take UTF-8, whatever the locale's own charset.
    bind_textdomain_codeset(kDomain, "UTF-8");
    return kDomain;
  }();
  return bound;
}

}  // namespace

const char* catalogue_text(const char* context, const char* english, const char* plural,
                           unsigned long count) {
  // gettext's own spelling of a message in a context.
  const std::string key = context ? std::string(context) + '\004' + english : english;
  const char* found =
      plural ? dngettext(domain(), key.c_str(), plural, count) : dgettext(domain(), key.c_str());
  // Without a translation gettext answers with what it was given.
  if (found == key.c_str() || found == plural) return nullptr;
  return found;
}

}  // namespace qelvo::shell::words
