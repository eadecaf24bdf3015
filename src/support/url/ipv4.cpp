/*
 * Tells whether a domain must be read as an IPv4 address, parses such text into one 32-bit number
 * and writes that number back in dotted form. The check and the parser split on dots, drop one
 * trailing empty part and use the same number reader. They differ on an all-digit label such as
 * "08": the check accepts it as a number, and the parser then rejects it as bad octal.
 */
#include <cstdint>
#include <vector>

#include "support/url/ip_address.h"

namespace qelvo::url::detail {

namespace {

// Anything at or past this is out of range for every part; saturating here
// keeps absurdly long digit strings from overflowing.
constexpr std::uint64_t kTooLarge = std::uint64_t{1} << 32;

int digit_value(char c, int radix) {
  int value = -1;
  if (c >= '0' && c <= '9') {
    value = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    value = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    value = c - 'A' + 10;
  }
  return value < radix ? value : -1;
}

// One dot-separated part: "0x" starts hex, a leading "0" octal; a bare "0x"
// counts as zero.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view part) {
  if (part.empty()) return std::nullopt;
  int radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    part.remove_prefix(2);
    radix = 16;
  } else if (part.size() >= 2 && part[0] == '0') {
    part.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (const char c : part) {
    const int digit = digit_value(c, radix);
    if (digit < 0) return std::nullopt;
    // The old value is at most 2^32, so multiplying it by 16 and adding a digit stays well within
    // 64 bits.
    value = value * radix + digit;
    if (value >= kTooLarge) value = kTooLarge;
  }
  return value;
}

std::vector<std::string_view> split_on_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  for (;;) {
    const size_t dot = text.find('.');
    parts.push_back(text.substr(0, dot));
    if (dot == std::string_view::npos) return parts;
    text.remove_prefix(dot + 1);
  }
}

}  // namespace

bool ends_in_number(std::string_view domain) {
  std::vector<std::string_view> parts = split_on_dots(domain);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
  return parse_ipv4_number(last).has_value();
}

std::optional<Ipv4Address> parse_ipv4(std::string_view input) {
  std::vector<std::string_view> parts = split_on_dots(input);
  // One trailing dot is allowed ("1.2.3.4." is fine).
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;

  std::vector<std::uint64_t> numbers;
  for (const std::string_view part : parts) {
    const auto number = parse_ipv4_number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  // Splitting yields at least one part and a bad part has already returned, so there is a last
  // number to take.
  const std::uint64_t last = numbers.back();
  numbers.pop_back();
  for (const std::uint64_t n : numbers) {
    if (n > 255) return std::nullopt;
  }
  // Each earlier part takes one byte and the last fills the rest: alone it must be below 2^32,
  // after three others below 256. A saturated value is exactly 2^32 and fails either way.
  if (last >= (std::uint64_t{1} << (8 * (4 - numbers.size())))) return std::nullopt;

  std::uint64_t address = last;
  // For "1.2.3", 3 is the last part and 1 << 24 and 2 << 16 are added, giving 1.2.0.3.
  for (size_t i = 0; i < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return static_cast<Ipv4Address>(address);
}

std::string serialize_ipv4(Ipv4Address address) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift > 0) out += '.';
  }
  return out;
}

}  // namespace qelvo::url::detail
