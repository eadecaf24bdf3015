// Names that take the hard paths of domain-name conversion, with the host
// every edition must make of them (nullptr: the host fails).
#pragma once

namespace qelvo::testing {

struct HardLabel {
  const char* input;
  const char* host;
};

inline constexpr HardLabel kHardLabels[] = {
    // Deviations are kept and encoded (nontransitional), not mapped away.
    {"fa\u00DF.example", "xn--fa-hia.example"},
    {"\u03B2\u03CC\u03BB\u03BF\u03C2.example", "xn--nxasmm1c.example"},
    {"\u03C2", "xn--3xa"},
    {"\u1E9E", "xn--zca"},  // capital sharp s becomes ß, not "ss"
    // Zero-width joiner: only after a virama.
    {"\u0915\u094D\u200D\u0937", "xn--11b2ezcw70k"},
    {"a\u200Db", nullptr},
    {"\u200Dx.example", nullptr},
    // Zero-width non-joiner: after a virama, or between letters that join
    // across it, transparent marks skipped.
    {"\u0915\u094D\u200C\u0937", "xn--11b2ezcs70k"},
    {"\u0646\u0627\u0645\u0647\u200C\u0627\u06CC", "xn--mgba3gch31f060k"},
    {"\u0628\u064E\u200C\u064E\u0628", "xn--ngba7ia3604a"},
    {"a\u200Cb", nullptr},
    {"\u200Cx", nullptr},
    {"\u0627\u200C\u0628", nullptr},  // alef joins only to its right
    // Bidi: a right-to-left label puts every label under the rule.
    {"\u0645\u062B\u0627\u0644.example", "xn--mgbh0fb.example"},
    {"\u05D0\u05D1\u05D2", "xn--4dbcd"},
    {"\u05D0\u05D1123", "xn--123-ppef"},
    {"\u05D0\u05B0", "xn--7cb7d"},  // ends in a mark after a letter
    {"\u0645\u0661\u0662", "xn--hhb0dd"},
    {"\u0645\u06611", nullptr},  // Arabic and European digits mixed
    {"1\u05D0", nullptr},
    {"\u05D0a", nullptr},
    {"a\u05D0", nullptr},
    {"a\u0661", nullptr},
    {"\u064Aa", nullptr},
    {"a1.\u05D0", "a1.xn--4db"},
    {"1a.\u05D0", nullptr},
    {"\u05D0..example", "xn--4db..example"},
    // ACE labels in a name with other non-ASCII text are decoded and
    // checked; a name of ASCII alone is taken as it is.
    {"xn--zca.\u00DF", "xn--zca.xn--zca"},
    {"XN--ZCA.\u00DF", "xn--zca.xn--zca"},
    {"xn--4db.\u00DF", "xn--4db.xn--zca"},
    {"xn--a.\u00DF", nullptr},         // U+0080
    {"xn--1ug.\u00DF", nullptr},       // a joiner out of context
    {"xn--a-yoc.\u00DF", nullptr},     // breaks the bidi rule
    {"xn--7ba.\u00DF", nullptr},       // a capital, which maps
    {"xn--a-xbb.\u00DF", nullptr},     // not in NFC
    {"xn--a-wbb.\u00DF", nullptr},     // starts with a mark
    {"xn--abc-.\u00DF", nullptr},      // plain ASCII
    {"xn--.\u00DF", nullptr},          // empty
    {"xn--xn---yna.\u00DF", nullptr},  // "xn--" again inside
    {"xn--te\u0161la", nullptr},
    {"xn--99999999999999999999.\u00DF", nullptr},  // overflows
    {"xn--a.example", "xn--a.example"},
    {"xn--1ug.example", "xn--1ug.example"},
    // Full-width and ideographic dots and digits.
    {"\uFF45\uFF58\uFF41\uFF4D\uFF50\uFF4C\uFF45\uFF0E\uFF43\uFF4F\uFF4D", "example.com"},
    {"a\u3002b\uFF61c", "a.b.c"},
    {"x\uFF11\uFF12", "x12"},
    {"\uFF11\uFF12\uFF17\uFF0E\uFF10\uFF0E\uFF10\uFF0E\uFF11", "127.0.0.1"},
    // Empty labels stay; a name of ignored code points alone is no name.
    {"x..\u00DF", "x..xn--zca"},
    {".\u00DF", ".xn--zca"},
    {"\u00DF\u3002", "xn--zca."},
    {"\u00AD", nullptr},
    // Mappings, NFC, and what the URL parser refuses after them.
    {"\u2132", "xn--73g"},
    {"\u10A0", "xn--rkj"},
    {"look\u180Eout.net", "lookout.net"},
    {"\u2474.example", "(1).example"},
    {"\uFF1C", nullptr},
    {"a\u0301", "xn--1ca"},
    {"=\u00AD\u0338", "xn--1ch"},
    {"\u1100\u1161", "xn--o39a"},
    {"\uFFFD", nullptr},
};

}  // namespace qelvo::testing
