// What domain-name conversion needs to know of each code point, as tables
// generated from Unicode's IDNA mapping table and the Unicode Character
// Database by tools/idna_tables.py (idna_tables.cpp). Both editions convert
// from these tables, never with ICU or the system, so every build gives the
// same ASCII name for the same text.
#pragma once

#include <cstdint>
#include <span>

namespace qelvo::url::idna_tables {

// The Unicode version the tables were built from, e.g. "15.0.0".
extern const char kUnicodeVersion[];

// The status in the mapping table, as the web reads it: STD3 rules off, so
// the "disallowed_STD3" entries count as valid or mapped.
enum class Status : uint8_t { kValid, kDeviation, kIgnored, kMapped, kDisallowed };

// Bidi_Class, only the classes the bidi rule of domain names tells apart.
enum class BidiClass : uint8_t { kOther, kL, kR, kAL, kAN, kEN, kES, kCS, kET, kON, kBN, kNSM };

// Joining_Type.
enum class JoiningType : uint8_t { kNonJoining, kLeft, kRight, kDual, kTransparent, kCausing };

// record_of() packs the facts of one code point in 32 bits.
inline constexpr uint32_t kStatusMask = 0x7;
inline constexpr unsigned kBidiShift = 3;     // 4 bits
inline constexpr unsigned kJoiningShift = 7;  // 3 bits
inline constexpr uint32_t kMark = 1u << 10;   // General_Category Mark
// Has a canonical decomposition (Hangul syllables included).
inline constexpr uint32_t kDecomposes = 1u << 11;
// NFC_QC is No or Maybe: text holding it may change under NFC.
inline constexpr uint32_t kNotNfcStable = 1u << 12;
inline constexpr unsigned kCombiningClassShift = 16;  // 8 bits

// Past U+10FFFF: a disallowed record.
uint32_t record_of(char32_t c);

inline Status status_of(uint32_t record) {
  return static_cast<Status>(record & kStatusMask);
}
inline BidiClass bidi_class_of(uint32_t record) {
  return static_cast<BidiClass>((record >> kBidiShift) & 0xF);
}
inline JoiningType joining_type_of(uint32_t record) {
  return static_cast<JoiningType>((record >> kJoiningShift) & 0x7);
}
inline uint8_t combining_class_of(uint32_t record) {
  return static_cast<uint8_t>(record >> kCombiningClassShift);
}

// The mappings of the mapped code points, sorted by first code point. The
// key holds the first code point (21 bits), the count less one, whether the
// run takes every second code point, and whether the value points into
// mapping_pool() (offset | length << kPoolLengthShift) rather than being the
// distance every code point of the run moves. A pooled run has one code point.
struct MappingRun {
  uint32_t key;
  int32_t value;
};
inline constexpr unsigned kRunCountShift = 21;
inline constexpr uint32_t kRunStrideTwo = 1u << 28;
inline constexpr uint32_t kRunPooled = 1u << 29;
inline constexpr unsigned kPoolLengthShift = 16;
inline constexpr int kMaxMappingLength = 18;
std::span<const MappingRun> mapping_runs();
std::span<const char32_t> mapping_pool();

// Canonical decompositions, sorted by code point: code point | first << 21 |
// second << 42, second 0 for a decomposition into one code point.
std::span<const uint64_t> decompositions();
// Indexes into decompositions() of the primary composites (two code points,
// not excluded from composition), sorted by their (first, second) pair.
std::span<const uint16_t> composites();

}  // namespace qelvo::url::idna_tables
