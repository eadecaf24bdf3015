/*
 * Converts between a label's code points and Punycode: the ASCII characters first, a hyphen if
 * there are any, then base-36 numbers of varying length. Each number says how far to advance
 * through pairs of code point and insert position. The encoder takes code points in ascending
 * order and the decoder inserts them in that order, so both must update n, the running delta and
 * the bias identically. adapt and threshold are shared for that reason.
 */
#include "support/url/punycode.h"

#include <cstdint>
#include <limits>

namespace qelvo::url::detail {

namespace {

constexpr uint32_t kBase = 36;
constexpr uint32_t kTMin = 1;
constexpr uint32_t kTMax = 26;
constexpr uint32_t kSkew = 38;
constexpr uint32_t kDamp = 700;
constexpr uint32_t kInitialBias = 72;
constexpr uint32_t kInitialN = 0x80;
constexpr uint32_t kMaxInt = std::numeric_limits<uint32_t>::max();
constexpr char kDelimiter = '-';

// Picks the bias for the next number from the size of the last one, after damping the first delta
// much harder. A first delta of 745 with 6 points gives 745 / 700 = 1, then 36 * 1 / 39 = 0.
uint32_t adapt(uint32_t delta, uint32_t points, bool first_time) {
  delta = first_time ? delta / kDamp : delta / 2;
  delta += delta / points;
  uint32_t k = 0;
  while (delta > ((kBase - kTMin) * kTMax) / 2) {
    delta /= kBase - kTMin;
    k += kBase;
  }
  return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}

// Threshold of the digit at position k.
uint32_t threshold(uint32_t k, uint32_t bias) {
  if (k <= bias) return kTMin;
  if (k >= bias + kTMax) return kTMax;
  return k - bias;
}

// Either case is read; the mapping step has lower-cased names anyway.
int digit_value(char c) {
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= '0' && c <= '9') return c - '0' + 26;
  return -1;
}

char digit_char(uint32_t digit) {
  return static_cast<char>(digit < 26 ? 'a' + digit : '0' + (digit - 26));
}

}  // namespace

std::optional<std::u32string> punycode_decode(std::string_view ascii) {
  std::u32string out;
  // The last hyphen is the separator, so the literal part may itself contain hyphens. Without one,
  // the whole input is digits.
  const size_t delimiter = ascii.rfind(kDelimiter);
  size_t pos = 0;
  if (delimiter != std::string_view::npos) {
    for (; pos < delimiter; ++pos) {
      if (static_cast<unsigned char>(ascii[pos]) >= 0x80) return std::nullopt;
      out.push_back(static_cast<unsigned char>(ascii[pos]));
    }
    pos = delimiter + 1;
  }
  uint32_t n = kInitialN;
  uint32_t i = 0;
  uint32_t bias = kInitialBias;
  while (pos < ascii.size()) {
    const uint32_t old_i = i;
    uint32_t weight = 1;
    for (uint32_t k = kBase;; k += kBase) {
      if (pos >= ascii.size()) return std::nullopt;
      const int value = digit_value(ascii[pos++]);
      if (value < 0) return std::nullopt;
      const auto digit = static_cast<uint32_t>(value);
      // Divides instead of multiplying, so the overflow is caught before it can happen.
      if (digit > (kMaxInt - i) / weight) return std::nullopt;
      i += digit * weight;
      const uint32_t t = threshold(k, bias);
      // A digit below the threshold ends the number; running out of input before one is an error.
      if (digit < t) break;
      if (weight > kMaxInt / (kBase - t)) return std::nullopt;
      weight *= kBase - t;
    }
    const auto points = static_cast<uint32_t>(out.size() + 1);
    bias = adapt(i - old_i, points, old_i == 0);
    if (i / points > kMaxInt - n) return std::nullopt;
    // The quotient advances the code point and the remainder is the position. For "bcher-kva", i
    // is 745 and points is 6: n becomes 128 + 124 = 252 and the position is 1, giving "bücher".
    n += i / points;
    i %= points;
    if (n > 0x10FFFF) return std::nullopt;
    out.insert(out.begin() + i, static_cast<char32_t>(n));
    // The next number counts from just after the inserted character.
    ++i;
  }
  return out;
}

std::optional<std::string> punycode_encode(std::u32string_view text) {
  std::string out;
  for (const char32_t c : text) {
    if (c < 0x80) out.push_back(static_cast<char>(c));
  }
  const auto basic = static_cast<uint32_t>(out.size());
  uint32_t handled = basic;
  if (basic > 0) out.push_back(kDelimiter);
  uint32_t n = kInitialN;
  uint32_t delta = 0;
  uint32_t bias = kInitialBias;
  while (handled < text.size()) {
    uint32_t next = kMaxInt;
    // Finds the smallest code point not yet written; those below n are already done.
    for (const char32_t c : text) {
      if (c >= n && c < next) next = c;
    }
    if (next - n > (kMaxInt - delta) / (handled + 1)) return std::nullopt;
    delta += (next - n) * (handled + 1);
    n = next;
    for (const char32_t c : text) {
      // Each smaller character passed is one more insert position to skip. Wrapping round to zero
      // is how overflow shows here.
      if (c < n && ++delta == 0) return std::nullopt;
      if (c != n) continue;
      uint32_t q = delta;
      for (uint32_t k = kBase;; k += kBase) {
        const uint32_t t = threshold(k, bias);
        if (q < t) break;
        out.push_back(digit_char(t + (q - t) % (kBase - t)));
        q = (q - t) / (kBase - t);
      }
      out.push_back(digit_char(q));
      bias = adapt(delta, handled + 1, handled == basic);
      delta = 0;
      ++handled;
    }
    // Moves on to the first position of the next code point, matching the decoder's carry into n.
    ++delta;
    ++n;
  }
  return out;
}

}  // namespace qelvo::url::detail
