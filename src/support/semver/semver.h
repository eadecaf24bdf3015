// Semantic version numbers ("1.2.3-beta.2+build.7"), parsed strictly: a
// version text may come from outside, and a lenient reading could let a
// malformed one sort as newer than it is instead of being reported.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/result.h"

namespace qelvo {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;  // dot-separated identifiers without the leading '-'
  std::string build;        // dot-separated identifiers without the leading '+'
};

struct SemVerError {
  std::string message;
};

Result<SemVer, SemVerError> parse_semver(std::string_view text);

// "1.0.1", "1.2.3-alpha.1+build.5".
std::string to_string(const SemVer& version);

// Precedence order: build metadata does not take part. Equality follows the
// same rule, so "1.0.0+a" == "1.0.0+b"; compare `build` directly when the
// exact text matters.
std::weak_ordering operator<=>(const SemVer& a, const SemVer& b);
bool operator==(const SemVer& a, const SemVer& b);

}  // namespace qelvo
