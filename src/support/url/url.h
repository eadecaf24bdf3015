// Web addresses, parsed and serialized the way browsers do it.
//
// The shell compares the addresses the web view navigates to with the
// service's own address, so it must see them exactly as the engine sees them:
// same host canonicalization (IDNA, IPv4 shorthands, IPv6 compression), same
// percent-encoding, same origin. Everything a parsed Url holds is ASCII.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "support/result.h"

namespace qelvo::url {

enum class UrlErrorCode {
  kRelativeWithoutBase,
  kEmptyHost,
  kInvalidPort,
  kInvalidIpv4,
  kInvalidIpv6,
  kInvalidDomain,
  kForbiddenDomainCodePoint,
  kForbiddenHostCodePoint,
};

// Why an address was refused; text() is a short fixed English phrase.
struct UrlError {
  UrlErrorCode code = UrlErrorCode::kRelativeWithoutBase;

  std::string_view text() const;
  bool operator==(const UrlError&) const = default;
};

enum class HostKind { kDomain, kIpv4, kIpv6, kOpaque, kEmpty };

using Ipv4Address = std::uint32_t;
// Eight 16-bit pieces, most significant first.
using Ipv6Address = std::array<std::uint16_t, 8>;

class Host {
 public:
  static Host domain(std::string ascii_name) {
    return Host(HostKind::kDomain, std::move(ascii_name));
  }
  static Host opaque(std::string encoded) { return Host(HostKind::kOpaque, std::move(encoded)); }
  static Host ipv4(Ipv4Address address) { return Host(address); }
  static Host ipv6(const Ipv6Address& address) { return Host(address); }
  static Host empty() { return Host(HostKind::kEmpty, {}); }

  HostKind kind() const { return kind_; }
  // The name of a domain or opaque host; empty for the other kinds.
  std::string_view name() const;
  // Only meaningful for the matching kind; zero otherwise.
  Ipv4Address ipv4_address() const;
  Ipv6Address ipv6_address() const;

  // "example.com", "192.168.0.1", "[::1]", "" for the empty host.
  std::string serialize() const;

  bool operator==(const Host&) const = default;

 private:
  Host(HostKind kind, std::string name) : kind_(kind), value_(std::move(name)) {}
  explicit Host(Ipv4Address address) : kind_(HostKind::kIpv4), value_(address) {}
  explicit Host(const Ipv6Address& address) : kind_(HostKind::kIpv6), value_(address) {}

  HostKind kind_;
  std::variant<std::string, Ipv4Address, Ipv6Address> value_;
};

// How the host text is read: special schemes (http, file, ...) get domain
// names and IPv4 addresses, every other scheme an opaque host.
enum class HostSyntax { kSpecial, kOpaque };

// The host parser on its own, for text that is already cut out of an address
// (no scheme, userinfo, port or path around it). UTF-8 input.
Result<Host, UrlError> parse_host(std::string_view input, HostSyntax syntax = HostSyntax::kSpecial);

namespace detail {
class Parser;
}

class Url {
 public:
  // Components as stored; all already percent-encoded where the scheme asks.
  const std::string& scheme() const { return scheme_; }
  const std::string& username() const { return username_; }
  const std::string& password() const { return password_; }
  // Null for addresses without an authority (mailto:, data:, "sc:/x").
  const std::optional<Host>& host_component() const { return host_; }
  std::optional<std::uint16_t> port_number() const { return port_; }
  // The port, or the scheme's well-known port when the address names none.
  std::optional<std::uint16_t> port_or_default() const;
  bool has_opaque_path() const { return std::holds_alternative<std::string>(path_); }
  // Segments of a hierarchical path; empty for an opaque path.
  std::span<const std::string> path_segments() const;
  // The whole path of "mailto:x@y" style addresses; empty otherwise.
  std::string_view opaque_path() const;
  const std::optional<std::string>& query() const { return query_; }
  const std::optional<std::string>& fragment() const { return fragment_; }

  // True for ftp, file, http, https, ws and wss.
  bool is_special() const;
  bool has_credentials() const { return !username_.empty() || !password_.empty(); }
  // The host name when the host is a domain; IP addresses and opaque hosts
  // have none.
  std::optional<std::string> domain() const;

  // The whole address in canonical form.
  std::string href() const;
  std::string href_without_fragment() const;

  // The getters of the web's URL interface, with its conventions ("https:",
  // "#frag", "" for absent parts).
  std::string protocol() const { return scheme_ + ':'; }
  std::string host() const;
  std::string hostname() const;
  std::string port() const;
  std::string pathname() const;
  std::string search() const;
  std::string hash() const;
  // "https://example.com:8443", or "null" for an opaque origin.
  std::string origin() const;

  bool operator==(const Url&) const = default;

 private:
  friend class detail::Parser;
  Url() = default;

  std::string serialize(bool exclude_fragment) const;

  std::string scheme_;
  std::string username_;
  std::string password_;
  std::optional<Host> host_;
  std::optional<std::uint16_t> port_;
  // Segments, or the opaque path.
  std::variant<std::vector<std::string>, std::string> path_;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

// Parses UTF-8 `input`, resolving it against `base` when it is relative.
// Surrounding spaces and control characters are dropped, tabs and newlines
// anywhere are removed, and ill-formed UTF-8 reads as U+FFFD.
Result<Url, UrlError> parse(std::string_view input, const Url* base = nullptr);

// Whether the two addresses share a (non-opaque) origin. Opaque origins are
// never the same as anything, because each address gets a fresh one.
bool same_origin(const Url& a, const Url& b);

}  // namespace qelvo::url
