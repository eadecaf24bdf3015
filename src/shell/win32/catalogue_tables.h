// The program's catalogues as the Windows executable carries them: tables
// that tools/catalogue_tables.py generates from po/*.po at build time.
#pragma once

#include <span>

namespace qelvo::shell::win32 {

// How a count picks its form: the languages' own rules, as the catalogues'
// headers name them.
enum class PluralRule {
  kOneForm,      // Chinese: one form for every count
  kOneAndOther,  // English: 1, and every other count
};

struct CatalogueEntry {
  const char* key;  // the msgid, after its context and U+0004 when it has one
  const char* forms[2];
};

struct Catalogue {
  PluralRule rule;
  std::span<const CatalogueEntry> entries;  // sorted by key, byte by byte
};

const Catalogue& simplified_catalogue();
const Catalogue& traditional_catalogue();

}  // namespace qelvo::shell::win32
