// Precedence between versions: numbers first, then pre-release identifiers
// one by one; a release outranks its own pre-releases.
#include <algorithm>

#include "support/semver/semver.h"

namespace qelvo {

namespace {

bool is_numeric(std::string_view identifier) {
  return std::all_of(identifier.begin(), identifier.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// Parsed numeric identifiers have no leading zeros, so the longer one is the
// larger and equal lengths compare as text; this also covers numbers too long
// for any integer type.
std::weak_ordering compare_identifiers(std::string_view a, std::string_view b) {
  const bool a_numeric = is_numeric(a);
  const bool b_numeric = is_numeric(b);
  if (a_numeric && b_numeric) {
    if (a.size() != b.size()) return a.size() <=> b.size();
    return a.compare(b) <=> 0;
  }
  if (a_numeric != b_numeric)
    return a_numeric ? std::weak_ordering::less : std::weak_ordering::greater;
  return a.compare(b) <=> 0;
}

std::string_view next_identifier(std::string_view& rest) {
  const std::size_t dot = rest.find('.');
  const std::string_view identifier = rest.substr(0, dot);
  rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
  return identifier;
}

std::weak_ordering compare_pre_release(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) {
    // No pre-release ranks above any pre-release of the same version.
    if (a.empty() && b.empty()) return std::weak_ordering::equivalent;
    return a.empty() ? std::weak_ordering::greater : std::weak_ordering::less;
  }
  while (!a.empty() && !b.empty()) {
    const std::weak_ordering order = compare_identifiers(next_identifier(a), next_identifier(b));
    if (order != 0) return order;
  }
  return !a.empty() <=> !b.empty();
}

}  // namespace

std::weak_ordering operator<=>(const SemVer& a, const SemVer& b) {
  if (a.major != b.major) return a.major <=> b.major;
  if (a.minor != b.minor) return a.minor <=> b.minor;
  if (a.patch != b.patch) return a.patch <=> b.patch;
  return compare_pre_release(a.pre_release, b.pre_release);
}

bool operator==(const SemVer& a, const SemVer& b) {
  return (a <=> b) == 0;
}

}  // namespace qelvo
