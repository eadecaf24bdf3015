// Domain names to ASCII straight through the converter, without the host
// parser's shortcut for names that are ASCII already. Both builds run this
// file; tests/url holds the hard labels and compares every code point across
// the editions. Character facts and lower-casing are tested in tests/unicode.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/url/idna.h"

namespace qelvo {
namespace {

TEST(DomainToAscii, EncodesMapsAndRefuses) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"example.com", "example.com"},
      {"EXAMPLE.Com.", "example.com."},
      {"b\u00FCcher.de", "xn--bcher-kva.de"},
      {"B\u00DCCHER.de", "xn--bcher-kva.de"},
      {"m\u00FCnchen\u3002de", "xn--mnchen-3ya.de"},  // ideographic full stop
      {"\u4F8B\u3048.\u30C6\u30B9\u30C8", "xn--r8jz45g.xn--zckzah"},
      {"xn--bcher-kva.de", "xn--bcher-kva.de"},
      {"a..b", "a..b"},
      {"xn--a\u00FC.de", std::nullopt},  // an encoded label must be ASCII
  };
  for (const auto& [domain, ascii] : cases) {
    EXPECT_EQ(url::domain_to_ascii(domain), ascii) << domain;
  }
}

}  // namespace
}  // namespace qelvo
