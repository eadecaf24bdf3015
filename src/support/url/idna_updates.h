// Corrections for platform IDNA tables that predate Unicode 15.1.
//
// UTS #46 for Unicode 15.1 dropped its IDNA2003 compatibility exceptions: a
// few letters that were refused (Cyrillic palochka, Georgian capitals, turned
// F, reversed C, five CJK compatibility ideographs) now map to their case
// folds, capital sharp s maps to "ß" instead of "ss", and some deprecated
// format controls are ignored instead of refused. ICU 72 (Debian 12) and older
// Windows releases still apply the old table, so names are brought up to date
// here before the platform converts them.
#pragma once

#include <string>
#include <string_view>

namespace qelvo::url {

// Well-formed UTF-8 in and out; code points the old tables got right pass
// through unchanged.
std::string apply_idna_updates(std::string_view utf8_domain);

}  // namespace qelvo::url
