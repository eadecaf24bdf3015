// Domain names to ASCII with the system's IDN conversion (the Windows build).
//
// The system converts one name at a time and insists on DNS lengths, which
// the web's rules leave out, so the name is split into labels here: plain
// ASCII labels only need lower-casing, the others go to IdnToAscii one by one.
#include <windows.h>

#include "support/unicode/unicode.h"
#include "support/url/idna.h"

namespace qelvo::url {

namespace {

bool is_label_separator(char32_t c) {
  // Full stop and the three dots that the mapping step folds into it.
  return c == U'.' || c == 0x3002 || c == 0xFF0E || c == 0xFF61;
}

bool is_ascii(std::u32string_view label) {
  for (char32_t c : label) {
    if (c >= 0x80) return false;
  }
  return true;
}

std::string ascii_lower(std::u32string_view label) {
  std::string out;
  out.reserve(label.size());
  for (char32_t c : label) {
    out.push_back(c >= U'A' && c <= U'Z' ? static_cast<char>(c - U'A' + U'a')
                                         : static_cast<char>(c));
  }
  return out;
}

std::optional<std::string> system_to_ascii(std::u32string_view label) {
  const std::u16string wide = unicode::utf8_to_utf16(unicode::utf32_to_utf8(label));
  const auto* in = reinterpret_cast<const wchar_t*>(wide.data());
  const int in_length = static_cast<int>(wide.size());
  const int length = IdnToAscii(IDN_ALLOW_UNASSIGNED, in, in_length, nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring out(static_cast<size_t>(length), L'\0');
  if (IdnToAscii(IDN_ALLOW_UNASSIGNED, in, in_length, out.data(), length) <= 0) return std::nullopt;
  std::string ascii;
  ascii.reserve(out.size());
  for (wchar_t unit : out) {
    if (unit >= 0x80) return std::nullopt;
    ascii.push_back(static_cast<char>(unit));
  }
  return ascii;
}

bool is_ace_label(const std::string& lowered) {
  return lowered.size() >= 4 && lowered.compare(0, 4, "xn--") == 0;
}

}  // namespace

std::optional<std::string> domain_to_ascii(std::string_view utf8_domain) {
  const std::u32string domain = unicode::utf8_to_utf32(utf8_domain);
  std::string result;
  size_t start = 0;
  for (;;) {
    size_t end = start;
    while (end < domain.size() && !is_label_separator(domain[end])) ++end;
    const std::u32string_view label(domain.data() + start, end - start);

    if (!label.empty()) {
      const std::string lowered = is_ascii(label) ? ascii_lower(label) : std::string();
      if (!lowered.empty() && !is_ace_label(lowered)) {
        result += lowered;
      } else {
        // Non-ASCII labels are mapped and encoded; ACE labels are checked
        // by decoding them.
        auto converted = system_to_ascii(label);
        if (!converted) return std::nullopt;
        for (char& c : *converted) {
          if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        result += *converted;
      }
    }
    if (end == domain.size()) break;
    result.push_back('.');
    start = end + 1;
  }
  return result;
}

}  // namespace qelvo::url
