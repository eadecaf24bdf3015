/*
 * Checks how GrantList::classify sorts a page address: local when its origin equals the service's,
 * otherwise remote and either covered by a grant or refused with a text. Each test builds a
 * GrantList, classifies addresses for a window label and reads local, grant and refusal from the
 * result. Refusals are compared whole, so a change of wording or of the two documentation links
 * shows up here.
 */
#include "bridge/origin.h"

#include <gtest/gtest.h>

#include "bridge/names.h"

namespace qelvo::bridge {
namespace {

const url::Url kService = url::parse("https://chat.qelvo.com/").value();

std::string with_reference(const std::string& first) {
  return first + " See " + kRemoteAccessDocsUrl + " and " + kScopeChangeDocsUrl;
}

TEST(Origin, SameSchemeHostAndPortIsLocalWhateverThePath) {
  const GrantList none;
  // 443 is the default port of https and host names ignore case, so the last two addresses still
  // have the service's origin.
  for (const char* address : {"https://chat.qelvo.com/", "https://chat.qelvo.com/a/b?q=1#x",
                              "https://chat.qelvo.com:443/x", "https://CHAT.qelvo.com/"}) {
    EXPECT_TRUE(none.classify(address, kService, "main").local) << address;
  }
}

TEST(Origin, AnythingElseIsRemoteAndRefusedWithTheThirdFormWithoutGrants) {
  const GrantList none;
  for (const char* address : {"http://chat.qelvo.com/", "https://chat.qelvo.com:8443/",
                              "https://evil.test/", "about:blank", "not a url"}) {
    const PageOrigin origin = none.classify(address, kService, "main");
    EXPECT_FALSE(origin.local) << address;
    EXPECT_FALSE(origin.grant);
    // The address is quoted exactly as given, so even `not a url` comes back word for word.
    EXPECT_EQ(origin.refusal,
              with_reference(std::string("Scope not defined for window `main` and URL `") +
                             address + "`."));
  }
}

RemoteAccessGrant grant(std::string domain, std::vector<std::string> windows,
                        std::optional<std::string> scheme = std::nullopt) {
  RemoteAccessGrant g;
  g.domain = std::move(domain);
  g.windows = std::move(windows);
  g.scheme = std::move(scheme);
  return g;
}

struct GrantCase {
  const char* name;
  std::vector<RemoteAccessGrant> grants;
  const char* address;
  const char* label;
  const char* refusal;  // null: granted
};

TEST(Origin, GrantsAndTheirRefusalForms) {
  // A refusal names only what no grant covers. With widgets.test granted to `other`, the domain is
  // known, so window `main` alone is blamed; when neither matches, both are named. A window match
  // counts even if the scheme rules that grant out, while an IP host is not a domain match even
  // for a grant with the same text.
  const GrantCase cases[] = {
      {"granted", {grant("widgets.test", {"main"})}, "https://widgets.test/x", "main", nullptr},
      {"window listed, other domain",
       {grant("widgets.test", {"main"})},
       "https://evil.test/",
       "main",
       "Scope not defined for URL `https://evil.test/`."},
      {"domain listed, other window",
       {grant("widgets.test", {"other"})},
       "https://widgets.test/",
       "main",
       "Scope not defined for window `main`."},
      {"scheme differs: window match still counts",
       {grant("widgets.test", {"main"}, "http")},
       "https://widgets.test/",
       "main",
       "Scope not defined for URL `https://widgets.test/`."},
      {"scheme agrees",
       {grant("widgets.test", {"main"}, "https")},
       "https://widgets.test/",
       "main",
       nullptr},
      {"IP hosts have no domain",
       {grant("127.0.0.1", {"other"})},
       "http://127.0.0.1:9000/",
       "main",
       "Scope not defined for window `main` and URL `http://127.0.0.1:9000/`."},
      {"second grant matches",
       {grant("a.test", {"other"}), grant("widgets.test", {"main"})},
       "https://widgets.test/",
       "main",
       nullptr},
  };
  for (const auto& c : cases) {
    const GrantList grants(c.grants);
    const PageOrigin origin = grants.classify(c.address, kService, c.label);
    EXPECT_FALSE(origin.local) << c.name;
    if (c.refusal) {
      EXPECT_FALSE(origin.grant) << c.name;
      EXPECT_EQ(origin.refusal, with_reference(c.refusal)) << c.name;
    } else {
      // Ends the test on failure, because the next line dereferences the grant.
      ASSERT_TRUE(origin.grant) << c.name;
      EXPECT_EQ(origin.grant->domain, "widgets.test") << c.name;
    }
  }
}

}  // namespace
}  // namespace qelvo::bridge
