/*
 * Sorts a page into local, granted or refused. An address that shares the reference's scheme, host
 * and port is local before any grant is read; otherwise the first grant matching window, domain
 * and any scheme it names is copied out under the lock. Failing that, the refusal text is built
 * from the near misses noted during the search.
 */
#include "bridge/origin.h"

#include <algorithm>

#include "bridge/names.h"

namespace qelvo::bridge {

namespace {

bool same_scheme_host_port(const url::Url& a, const url::Url& b) {
  return a.scheme() == b.scheme() && a.host_component() == b.host_component() &&
         a.port_number() == b.port_number();
}

std::string reference_sentence() {
  return std::string(" See ") + kRemoteAccessDocsUrl + " and " + kScopeChangeDocsUrl;
}

}  // namespace

PageOrigin GrantList::classify(std::string_view page_address, const url::Url& reference,
                               std::string_view label) const {
  const auto page = url::parse(page_address);
  if (page && same_scheme_host_port(*page, reference)) return PageOrigin{true, std::nullopt, {}};

  // Stays empty for an address that does not parse, and then no grant can match.
  const std::optional<std::string> domain = page ? page->domain() : std::nullopt;
  bool any_window_match = false;
  bool any_domain_match = false;
  PageOrigin origin;
  {
    std::lock_guard lock(mutex_);
    for (const auto& grant : grants_) {
      const bool window_match =
          std::find(grant.windows.begin(), grant.windows.end(), label) != grant.windows.end();
      // Noted before the scheme test: a grant for this window limited to https still makes an http
      // page's refusal blame the URL, not the window.
      any_window_match = any_window_match || window_match;
      if (grant.scheme && (!page || page->scheme() != *grant.scheme)) continue;
      const bool domain_match = domain && *domain == grant.domain;
      any_domain_match = any_domain_match || domain_match;
      if (window_match && domain_match) {
        origin.grant = grant;
        return origin;
      }
    }
  }

  const std::string address(page_address);
  const std::string window(label);
  if (any_window_match) {
    origin.refusal = "Scope not defined for URL `" + address + "`.";
  } else if (any_domain_match) {
    origin.refusal = "Scope not defined for window `" + window + "`.";
  } else {
    origin.refusal = "Scope not defined for window `" + window + "` and URL `" + address + "`.";
  }
  origin.refusal += reference_sentence();
  return origin;
}

}  // namespace qelvo::bridge
