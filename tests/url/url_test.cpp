// What the conformance data cannot show: the structured API (errors, host
// kinds, ports, paths, origins), ill-formed UTF-8 input, and the
// percent-encoding helpers other modules call directly.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/url/percent_encoding.h"
#include "support/url/url.h"

namespace qelvo::url {
namespace {

// The code is what callers branch on and the text is what gets shown; both are pinned, so a
// reworded message fails here too.
struct ErrorCase {
  std::string input;
  UrlErrorCode code;
  std::string_view text;
};

// Several inputs sit just past a limit: port 65536 is one over 65535, 4294967296 is 2^32 and so
// one over the largest IPv4 value, and 256 does not fit the last byte. The twenty-digit port would
// also overflow a 64-bit integer, so digits cannot simply be summed up and checked at the end.
// a%25b fails because the host is decoded first and a bare % remains. The same < gives a different
// code under sc, whose host is opaque and not a domain.
TEST(UrlParse, RefusesWithTheReason) {
  const std::vector<ErrorCase> cases = {
      {"/relative", UrlErrorCode::kRelativeWithoutBase, "relative URL without a base"},
      {"http://", UrlErrorCode::kEmptyHost, "empty host"},
      {"http://user@/x", UrlErrorCode::kEmptyHost, "empty host"},
      {"http://:80/", UrlErrorCode::kEmptyHost, "empty host"},
      {"http://h:65536/", UrlErrorCode::kInvalidPort, "invalid port number"},
      {"http://h:99999999999999999999/", UrlErrorCode::kInvalidPort, "invalid port number"},
      {"http://h:8a/", UrlErrorCode::kInvalidPort, "invalid port number"},
      {"http://1.2.3.256/", UrlErrorCode::kInvalidIpv4, "invalid IPv4 address"},
      {"http://4294967296/", UrlErrorCode::kInvalidIpv4, "invalid IPv4 address"},
      {"http://999999999999999999999999999/", UrlErrorCode::kInvalidIpv4, "invalid IPv4 address"},
      {"http://[1::2::3]/", UrlErrorCode::kInvalidIpv6, "invalid IPv6 address"},
      {"http://[::1/", UrlErrorCode::kInvalidIpv6, "invalid IPv6 address"},
      {"http://\u200D.example/", UrlErrorCode::kInvalidDomain, "invalid international domain name"},
      {"http://a%25b/", UrlErrorCode::kForbiddenDomainCodePoint, "invalid domain character"},
      {"http://a<b/", UrlErrorCode::kForbiddenDomainCodePoint, "invalid domain character"},
      {"sc://a<b/", UrlErrorCode::kForbiddenHostCodePoint, "invalid host character"},
  };
  for (const ErrorCase& c : cases) {
    const auto url = parse(c.input);
    // Must be an ASSERT, because error() below needs a failed parse. The href in the message is
    // evaluated only when the parse succeeded.
    ASSERT_FALSE(url.ok()) << c.input << " parsed as " << url->href();
    EXPECT_EQ(url.error().code, c.code) << c.input << ": " << url.error().text();
    EXPECT_EQ(url.error().text(), c.text) << c.input;
  }
}

// The domain is nullopt for IP addresses, opaque hosts and empty hosts; the hostname is a string
// in all of these cases.
struct HostCase {
  std::string input;
  HostKind kind;
  std::optional<std::string> domain;
  std::string hostname;
};

TEST(UrlHost, KindDomainAndSerialization) {
  const std::vector<HostCase> cases = {
      {"https://Example.COM/", HostKind::kDomain, "example.com", "example.com"},
      {"https://B\u00FCcher.de/", HostKind::kDomain, "xn--bcher-kva.de", "xn--bcher-kva.de"},
      {"http://127.1/", HostKind::kIpv4, std::nullopt, "127.0.0.1"},
      {"http://0xffffffff/", HostKind::kIpv4, std::nullopt, "255.255.255.255"},
      {"http://[0:0:0:0:0:ffff:192.168.0.1]/", HostKind::kIpv6, std::nullopt, "[::ffff:c0a8:1]"},
      // The first of two equally long zero runs is the one compressed.
      {"http://[1:0:0:2:0:0:3:4]/", HostKind::kIpv6, std::nullopt, "[1::2:0:0:3:4]"},
      {"sc://Opaque%41/", HostKind::kOpaque, std::nullopt, "Opaque%41"},
      {"file://localhost/x", HostKind::kEmpty, std::nullopt, ""},
  };
  for (const HostCase& c : cases) {
    const auto url = parse(c.input);
    ASSERT_TRUE(url.ok()) << c.input << ": " << url.error().text();
    ASSERT_TRUE(url->host_component().has_value()) << c.input;
    EXPECT_EQ(url->host_component()->kind(), c.kind) << c.input;
    EXPECT_EQ(url->domain(), c.domain) << c.input;
    EXPECT_EQ(url->hostname(), c.hostname) << c.input;
  }
}

TEST(UrlHost, AddressesAreNumeric) {
  // The first part lands in the highest byte: 192, 0, 2, 1 are C0, 00, 02, 01.
  EXPECT_EQ(parse_host("192.0.2.1")->ipv4_address(), 0xC0000201u);
  const Ipv6Address loopback{0, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(parse_host("[::1]")->ipv6_address(), loopback);
  EXPECT_FALSE(parse("mailto:someone@example.com")->host_component().has_value());
}

TEST(UrlHost, GeorgianCapitalsFoldLikeNewerUnicode) {
  // ICU 72 still refuses these; Unicode 15.1 maps them to the small letters.
  const auto capital = parse_host("\u10A0\u10A1.ge");
  // The small letters are the mapping's target, so equal serializations show that the capitals
  // were folded and not just let through.
  const auto small = parse_host("\u2D00\u2D01.ge");
  ASSERT_TRUE(capital.ok()) << capital.error().text();
  ASSERT_TRUE(small.ok());
  EXPECT_EQ(capital->serialize(), small->serialize());
}

// A port equal to the scheme's default is dropped while parsing: 0443 reads as 443, so
// port_number() is empty and href() omits it. port_or_default() fills the gap from the scheme, and
// stays empty for sc, which has no default.
TEST(UrlPort, DefaultPortsAreImplied) {
  const auto plain = parse("https://a.example/");
  EXPECT_EQ(plain->port_number(), std::nullopt);
  EXPECT_EQ(plain->port_or_default(), 443);

  const auto explicit_default = parse("https://a.example:0443/");
  EXPECT_EQ(explicit_default->port_number(), std::nullopt);
  EXPECT_EQ(explicit_default->href(), "https://a.example/");

  EXPECT_EQ(parse("ws://a.example:8080/")->port_or_default(), 8080);
  EXPECT_EQ(parse("sc://a.example/")->port_or_default(), std::nullopt);
}

TEST(UrlPath, SegmentsAndOpaquePaths) {
  // The .. removes b, and %2E counts as a single dot and vanishes, which leaves c and d.
  const auto url = parse("https://a.example/b/../c/%2E/d?q#f");
  ASSERT_TRUE(url.ok());
  EXPECT_FALSE(url->has_opaque_path());
  const std::vector<std::string> expected = {"c", "d"};
  // The two calls must give iterators into one and the same sequence, so path_segments() cannot
  // return a fresh copy each time.
  EXPECT_EQ(std::vector<std::string>(url->path_segments().begin(), url->path_segments().end()),
            expected);
  EXPECT_EQ(url->query(), "q");
  EXPECT_EQ(url->fragment(), "f");
  EXPECT_EQ(url->href_without_fragment(), "https://a.example/c/d?q");

  // No slash follows the colon, so the rest is one opaque string with no segments. Without a ? the
  // query is nullopt, which is not the same as an empty one.
  const auto mail = parse("mailto:someone@example.com");
  ASSERT_TRUE(mail.ok());
  EXPECT_TRUE(mail->has_opaque_path());
  EXPECT_EQ(mail->opaque_path(), "someone@example.com");
  EXPECT_TRUE(mail->path_segments().empty());
  EXPECT_EQ(mail->query(), std::nullopt);
}

// EF BF BD is U+FFFD in UTF-8. The cut-off C3 does not swallow the ? after it, so the query still
// starts there, and the two bytes E2 82 give one replacement character, not two.
TEST(UrlParse, IllFormedUtf8ReadsAsReplacementCharacter) {
  // A lone continuation byte and a truncated two-byte sequence.
  const auto url = parse("https://a.example/\x80x\xC3?\xFF#\xE2\x82");
  ASSERT_TRUE(url.ok());
  EXPECT_EQ(url->pathname(), "/%EF%BF%BDx%EF%BF%BD");
  EXPECT_EQ(url->search(), "?%EF%BF%BD");
  EXPECT_EQ(url->hash(), "#%EF%BF%BD");

  // In a host the replacement character is not a valid name.
  EXPECT_EQ(parse("https://a\xFF.example/").error().code, UrlErrorCode::kInvalidDomain);
  // The escape is decoded before the host is read as UTF-8, so %FF ends up like the raw byte
  // above.
  EXPECT_EQ(parse("https://a%FF.example/").error().code, UrlErrorCode::kInvalidDomain);
}

TEST(UrlParse, ResolvesAgainstBase) {
  const auto base = parse("https://user@a.example:8443/dir/page?x#y");
  ASSERT_TRUE(base.ok());
  struct Case {
    std::string input, href;
  };
  // A relative path replaces the last segment, page, and ../up removes dir as well. ?q keeps the
  // path, #f keeps path and query, and // keeps only the scheme, dropping user and port. The
  // base's own fragment, y, is not carried over in any of them.
  const std::vector<Case> cases = {
      {"other", "https://user@a.example:8443/dir/other"},
      {"../up", "https://user@a.example:8443/up"},
      {"?q", "https://user@a.example:8443/dir/page?q"},
      {"#f", "https://user@a.example:8443/dir/page?x#f"},
      {"//b.example/", "https://b.example/"},
      // The base's own scheme without slashes is still relative; another one
      // starts an authority.
      {"https:rel", "https://user@a.example:8443/dir/rel"},
      {"http:rel", "http://rel/"},
  };
  for (const Case& c : cases) {
    const auto url = parse(c.input, &*base);
    ASSERT_TRUE(url.ok()) << c.input;
    EXPECT_EQ(url->href(), c.href) << c.input;
  }
}

// Scheme, host and port decide, after parsing: A.EXAMPLE is lower-cased and :443 is the https
// default, so the first pair agrees. A blob URL takes the origin of the URL inside it.
TEST(UrlOrigin, SameOrigin) {
  struct Case {
    std::string a, b;
    bool same;
  };
  const std::vector<Case> cases = {
      {"https://a.example/x", "https://A.EXAMPLE:443/y?z", true},
      {"https://a.example/", "http://a.example/", false},
      {"https://a.example/", "https://a.example:8443/", false},
      {"https://a.example/", "https://b.a.example/", false},
      {"blob:https://a.example/uuid", "https://a.example/", true},
      // Opaque origins match nothing, not even themselves.
      {"data:,x", "data:,x", false},
      {"file:///tmp/a", "file:///tmp/a", false},
  };
  for (const Case& c : cases) {
    const auto a = parse(c.a);
    const auto b = parse(c.b);
    ASSERT_TRUE(a.ok() && b.ok()) << c.a << " / " << c.b;
    EXPECT_EQ(same_origin(*a, *b), c.same) << c.a << " / " << c.b;
  }
}

// Text outside ASCII is escaped byte by byte, so é becomes %C3%A9. The form set escapes ~ and the
// quote but leaves * alone, and it writes a space as %20, not +. The path set keeps the slash and
// escapes ?, which would otherwise start a query.
TEST(PercentEncoding, SetsBeyondTheParser) {
  EXPECT_EQ(percent_encode("a b&c=d/\u00E9+", EncodeSet::kComponent), "a%20b%26c%3Dd%2F%C3%A9%2B");
  EXPECT_EQ(percent_encode("it's ~(x)!*", EncodeSet::kFormUrlencoded), "it%27s%20%7E%28x%29%21*");
  EXPECT_EQ(percent_encode("a/b?c", EncodeSet::kPath), "a/b%3Fc");
}

// A % is decoded only with two hex digits after it, in either case. In %2x%%4 none qualifies: x is
// no digit, the second % is followed by another %, and the last has one digit left.
TEST(PercentEncoding, DecodeKeepsMalformedEscapes) {
  EXPECT_EQ(percent_decode("%41%c3%A9"), "A\xC3\xA9");
  EXPECT_EQ(percent_decode("%2x%%4"), "%2x%%4");
  EXPECT_EQ(percent_decode("100%"), "100%");
}

}  // namespace
}  // namespace qelvo::url
