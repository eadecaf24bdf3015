// Strict reader for version texts; every rejection names what was wrong and
// where, because the text usually comes from somewhere we do not control.
#include <cstdio>

#include "support/semver/semver.h"

namespace qelvo {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// "character 'x'" for printable ASCII, "byte 0x0A" for anything else, so
// control bytes and broken UTF-8 never land raw in a message.
std::string describe(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x20 && byte < 0x7F) return std::string("character '") + c + "'";
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", byte);
  return std::string("byte ") + hex;
}

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  Result<SemVer, SemVerError> run() {
    if (text_.empty()) return fail(SemVerError{"empty version text"});
    SemVer version;
    if (!number(version.major, "major") || !dot("major") || !number(version.minor, "minor") ||
        !dot("minor") || !number(version.patch, "patch")) {
      return fail(std::move(error_));
    }
    if (pos_ < text_.size() && text_[pos_] == '-') {
      ++pos_;
      if (!identifiers(version.pre_release, "pre-release", /*numeric_rules=*/true)) {
        return fail(std::move(error_));
      }
    }
    if (pos_ < text_.size() && text_[pos_] == '+') {
      ++pos_;
      if (!identifiers(version.build, "build metadata", /*numeric_rules=*/false)) {
        return fail(std::move(error_));
      }
    }
    // Pre-release and build readers stop only at the end or at '+', so
    // anything left over follows the patch number.
    if (pos_ < text_.size()) {
      return fail(
          SemVerError{"unexpected " + describe(text_[pos_]) + " after patch version number"});
    }
    return version;
  }

 private:
  bool failed(std::string message) {
    error_.message = std::move(message);
    return false;
  }

  bool number(std::uint64_t& out, std::string_view part) {
    const std::string name = std::string(part) + " version number";
    if (pos_ >= text_.size()) return failed("missing " + name);
    if (!is_digit(text_[pos_])) {
      return failed("expected " + name + ", found " + describe(text_[pos_]));
    }
    if (text_[pos_] == '0' && pos_ + 1 < text_.size() && is_digit(text_[pos_ + 1])) {
      return failed("leading zero in " + name);
    }
    out = 0;
    for (; pos_ < text_.size() && is_digit(text_[pos_]); ++pos_) {
      const auto digit = static_cast<std::uint64_t>(text_[pos_] - '0');
      if (out > (UINT64_MAX - digit) / 10) return failed(name + " too large for 64 bits");
      out = out * 10 + digit;
    }
    return true;
  }

  bool dot(std::string_view after) {
    const std::string name = std::string(after) + " version number";
    if (pos_ >= text_.size()) return failed("missing '.' after " + name);
    if (text_[pos_] != '.') {
      return failed("unexpected " + describe(text_[pos_]) + " after " + name);
    }
    ++pos_;
    return true;
  }

  // Reads dot-separated identifiers up to '+' or the end. Pre-release numbers
  // take part in ordering, so only they must be free of leading zeros.
  bool identifiers(std::string& out, std::string_view part, bool numeric_rules) {
    const std::size_t start = pos_;
    for (;;) {
      const std::size_t segment = pos_;
      bool all_digits = true;
      while (pos_ < text_.size() && is_identifier_char(text_[pos_])) {
        all_digits = all_digits && is_digit(text_[pos_]);
        ++pos_;
      }
      const std::size_t length = pos_ - segment;
      if (length == 0) {
        if (pos_ < text_.size() && text_[pos_] != '.' && text_[pos_] != '+') {
          return failed("invalid " + describe(text_[pos_]) + " in " + std::string(part));
        }
        return failed("empty identifier segment in " + std::string(part));
      }
      if (numeric_rules && all_digits && length > 1 && text_[segment] == '0') {
        return failed("leading zero in numeric " + std::string(part) + " identifier");
      }
      if (pos_ >= text_.size() || text_[pos_] != '.') break;
      ++pos_;
    }
    if (pos_ < text_.size() && !(numeric_rules && text_[pos_] == '+')) {
      return failed("invalid " + describe(text_[pos_]) + " in " + std::string(part));
    }
    out.assign(text_.substr(start, pos_ - start));
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  SemVerError error_;
};

}  // namespace

Result<SemVer, SemVerError> parse_semver(std::string_view text) {
  return Reader(text).run();
}

}  // namespace qelvo
