/*
 * Normalizes UTF-32 text in three passes: split each code point into its smallest parts, sort the
 * combining marks, then join pairs again. The order matters, because joining relies on sorted
 * marks to see whether a mark can still reach its starter. A quick scan runs first and skips all
 * three passes when the text is plainly normalized already. Character properties and pairs come
 * from the lookup tables, while Hangul syllables are computed.
 */
#include "support/url/nfc.h"

#include <algorithm>
#include <cstdint>

#include "support/url/idna_tables.h"

namespace qelvo::url::detail {

namespace {

namespace tables = idna_tables;

// Hangul syllables decompose and compose by arithmetic, not by table.
constexpr char32_t kSyllableBase = 0xAC00;
constexpr char32_t kLeadingBase = 0x1100;
constexpr char32_t kVowelBase = 0x1161;
constexpr char32_t kTrailingBase = 0x11A7;  // one before the first trailing consonant
constexpr char32_t kLeadingCount = 19;
constexpr char32_t kVowelCount = 21;
constexpr char32_t kTrailingCount = 28;
constexpr char32_t kSyllablesPerLeading = kVowelCount * kTrailingCount;
constexpr char32_t kSyllableCount = kLeadingCount * kSyllablesPerLeading;

// A table entry packs three 21-bit fields from the low end up: the composed code point, its first
// part and its second part, which is 0 when there is just one.
constexpr uint64_t kCodePointBits = 0x1FFFFF;

char32_t part_of(uint64_t packed, int index) {
  return static_cast<char32_t>((packed >> (21 * index)) & kCodePointBits);
}

uint8_t combining_class(char32_t c) {
  return tables::combining_class_of(tables::record_of(c));
}

void decompose(char32_t c, std::u32string& out) {
  if (!(tables::record_of(c) & tables::kDecomposes)) {
    out.push_back(c);
    return;
  }
  if (c >= kSyllableBase && c < kSyllableBase + kSyllableCount) {
    // U+D55C has index 10588 = 18 * 588 + 0 * 28 + 4, which gives U+1112, U+1161 and U+11AB. A
    // remainder of 0 modulo 28 means there is no trailing consonant.
    const char32_t index = c - kSyllableBase;
    out.push_back(kLeadingBase + index / kSyllablesPerLeading);
    out.push_back(kVowelBase + (index % kSyllablesPerLeading) / kTrailingCount);
    if (index % kTrailingCount != 0) out.push_back(kTrailingBase + index % kTrailingCount);
    return;
  }
  const auto table = tables::decompositions();
  // The binary search needs the entries sorted by their lowest field, the composed code point.
  const auto found =
      std::lower_bound(table.begin(), table.end(), c,
                       [](uint64_t entry, char32_t key) { return part_of(entry, 0) < key; });
  if (found == table.end() || part_of(*found, 0) != c) {
    out.push_back(c);
    return;
  }
  // Parts may split further, hence the recursion: U+1E69 gives U+1E63 and U+0307, and U+1E63 in
  // turn gives "s" and U+0323.
  decompose(part_of(*found, 1), out);
  if (const char32_t second = part_of(*found, 2)) decompose(second, out);
}

// Stable: marks of equal class keep their order, which carries meaning.
void order_marks(std::u32string& text) {
  for (size_t i = 1; i < text.size(); ++i) {
    const char32_t c = text[i];
    const uint8_t cc = combining_class(c);
    if (cc == 0) continue;
    size_t j = i;
    // A starter has class 0, which is never above cc, so the shift stops there and marks cannot
    // move past their base character.
    while (j > 0 && combining_class(text[j - 1]) > cc) {
      text[j] = text[j - 1];
      --j;
    }
    text[j] = c;
  }
}

// The primary composite of the pair, or 0.
char32_t compose_pair(char32_t first, char32_t second) {
  if (first >= kLeadingBase && first < kLeadingBase + kLeadingCount && second >= kVowelBase &&
      second < kVowelBase + kVowelCount) {
    return kSyllableBase +
           ((first - kLeadingBase) * kVowelCount + (second - kVowelBase)) * kTrailingCount;
  }
  // Only a syllable that has no trailing consonant yet can take one, hence the remainder test.
  // kTrailingBase itself means "none" and is left out of the range.
  if (first >= kSyllableBase && first < kSyllableBase + kSyllableCount &&
      (first - kSyllableBase) % kTrailingCount == 0 && second > kTrailingBase &&
      second < kTrailingBase + kTrailingCount) {
    return first + (second - kTrailingBase);
  }
  const auto decompositions = tables::decompositions();
  const auto pair_of = [&](uint16_t index) {
    const uint64_t entry = decompositions[index];
    return std::pair(part_of(entry, 1), part_of(entry, 2));
  };
  // This list holds indices into the decomposition table and must be sorted by the pair each entry
  // splits into, since the search compares those pairs.
  const auto composites = tables::composites();
  const auto wanted = std::pair(first, second);
  const auto found =
      std::lower_bound(composites.begin(), composites.end(), wanted,
                       [&](uint16_t index, const std::pair<char32_t, char32_t>& key) {
                         return pair_of(index) < key;
                       });
  if (found == composites.end() || pair_of(*found) != wanted) return 0;
  return part_of(decompositions[*found], 0);
}

std::u32string compose(const std::u32string& decomposed) {
  std::u32string out;
  out.reserve(decomposed.size());
  size_t starter = std::u32string::npos;
  int last_class = -1;  // of the last code point kept since the starter; -1: none
  for (const char32_t c : decomposed) {
    const uint8_t cc = combining_class(c);
    // A code point in between blocks the pair when it is a starter itself or
    // of the same or a higher class.
    const bool blocked = last_class == 0 || last_class >= cc;
    if (starter != std::u32string::npos && !blocked) {
      if (const char32_t composite = compose_pair(out[starter], c)) {
        // The composite replaces the starter in place and last_class stays as it was, because the
        // joined mark is not kept. So "s", U+0323, U+0307 becomes U+1E63 and then U+1E69.
        out[starter] = composite;
        continue;
      }
    }
    if (cc == 0) {
      starter = out.size();
      // With -1 a directly following starter is not blocked, which lets Hangul vowels and trailing
      // consonants join.
      last_class = -1;
    } else {
      last_class = cc;
    }
    out.push_back(c);
  }
  return out;
}

// Certain only of a yes: text of stable code points with its marks in order.
bool is_surely_nfc(std::u32string_view text) {
  uint8_t last_class = 0;
  for (const char32_t c : text) {
    const uint32_t record = tables::record_of(c);
    const uint8_t cc = tables::combining_class_of(record);
    if ((record & tables::kNotNfcStable) || (cc != 0 && cc < last_class)) return false;
    last_class = cc;
  }
  return true;
}

}  // namespace

std::u32string to_nfc(std::u32string_view text) {
  if (is_surely_nfc(text)) return std::u32string(text);
  std::u32string decomposed;
  decomposed.reserve(text.size() + 8);
  for (const char32_t c : text) decompose(c, decomposed);
  order_marks(decomposed);
  return compose(decomposed);
}

bool is_nfc(std::u32string_view text) {
  // A failed quick scan proves nothing, so the text is then normalized in full and compared.
  return is_surely_nfc(text) || to_nfc(text) == text;
}

}  // namespace qelvo::url::detail
