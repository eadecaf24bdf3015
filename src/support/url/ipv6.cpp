/*
 * Converts between the text of an IPv6 address and its eight 16-bit pieces. The parser fills
 * pieces from the left, remembers where "::" stood and at the end moves whatever followed it to
 * the back. A dotted IPv4 tail goes to a helper that fills two pieces and ends the address. The
 * serializer first picks the zero run to shorten, then prints the pieces in order.
 */
#include "support/url/ip_address.h"

namespace qelvo::url::detail {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Reads the dotted IPv4 tail into pieces 6 and 7. `i` is at its first digit.
bool parse_embedded_ipv4(std::string_view input, size_t i, Ipv6Address& address,
                         size_t& piece_index) {
  if (piece_index > 6) return false;
  int numbers_seen = 0;
  while (i < input.size()) {
    if (numbers_seen > 0) {
      if (input[i] != '.' || numbers_seen >= 4) return false;
      ++i;
    }
    if (i >= input.size() || !is_digit(input[i])) return false;
    int piece = -1;
    while (i < input.size() && is_digit(input[i])) {
      const int digit = input[i] - '0';
      if (piece == 0) return false;  // no leading zeros
      piece = piece < 0 ? digit : piece * 10 + digit;
      if (piece > 255) return false;
      ++i;
    }
    // Two decimal numbers share one piece: 192.168 becomes 192 * 0x100 + 168 = 0xC0A8.
    address[piece_index] = static_cast<std::uint16_t>(address[piece_index] * 0x100 + piece);
    ++numbers_seen;
    if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
  }
  return numbers_seen == 4;
}

}  // namespace

std::optional<Ipv6Address> parse_ipv6(std::string_view input) {
  Ipv6Address address{};
  size_t piece_index = 0;
  std::optional<size_t> compress;
  size_t i = 0;
  const auto at = [&](size_t k) { return k < input.size() ? input[k] : '\0'; };

  if (at(0) == ':') {
    if (at(1) != ':') return std::nullopt;
    i = 2;
    // Piece 0 stays zero, so "::" stands for at least one piece and the next one read goes to
    // index 1.
    compress = ++piece_index;
  }
  while (i < input.size()) {
    if (piece_index == 8) return std::nullopt;
    if (input[i] == ':') {
      if (compress) return std::nullopt;
      ++i;
      compress = ++piece_index;
      continue;
    }
    unsigned value = 0;
    size_t length = 0;
    while (length < 4 && hex_value(at(i)) >= 0) {
      value = value * 0x10 + hex_value(at(i));
      ++i;
      ++length;
    }
    if (at(i) == '.') {
      if (length == 0) return std::nullopt;
      // The digits before the dot were read as hex, so step back and read them again as decimal.
      // The helper advances piece_index by two, which the final count depends on.
      if (!parse_embedded_ipv4(input, i - length, address, piece_index)) return std::nullopt;
      break;
    }
    if (at(i) == ':') {
      ++i;
      // A lone colon cannot end the address: "1:" fails here, while "1::" goes on to the
      // compression branch.
      if (i >= input.size()) return std::nullopt;
    } else if (i < input.size()) {
      return std::nullopt;
    }
    address[piece_index++] = static_cast<std::uint16_t>(value);
  }
  if (compress) {
    // Move the pieces after "::" to the end; zeros fill the gap.
    size_t swaps = piece_index - *compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      // In "1::2" compress is 2 and one piece follows it, so piece 2 changes places with the zero
      // in piece 7.
      std::swap(address[piece_index], address[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return std::nullopt;
  }
  return address;
}

std::string serialize_ipv6(const Ipv6Address& address) {
  // The first longest run of at least two zero pieces.
  size_t best_start = 8, best_length = 1;
  for (size_t i = 0; i < 8;) {
    size_t j = i;
    while (j < 8 && address[j] == 0) ++j;
    // Starting from a length of 1 rules out single zero pieces, and the strict comparison keeps
    // the first of equally long runs.
    if (j - i > best_length) {
      best_start = i;
      best_length = j - i;
    }
    i = j == i ? i + 1 : j;
  }

  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < 8; ++i) {
    if (i == best_start) {
      // The piece before the run has already written one colon; only a run at the very start needs
      // both.
      out += i == 0 ? "::" : ":";
      i += best_length - 1;
      continue;
    }
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const int digit = (address[i] >> shift) & 0xF;
      if (digit != 0 || started || shift == 0) {
        out += kHex[digit];
        started = true;
      }
    }
    if (i != 7) out += ':';
  }
  return out;
}

}  // namespace qelvo::url::detail
