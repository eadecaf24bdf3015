// What the strip above the page says, and when there is none.
#include "shell/origin_strip.h"

#include <gtest/gtest.h>

namespace qelvo::shell {
namespace {

TEST(OriginStrip, NamesEveryOriginButTheServicesOwn) {
  const auto service = url::parse("https://chat.qelvo.com/app");
  ASSERT_TRUE(service);
  const struct {
    const char* address;
    bool popup;
    const char* origin;  // null: no strip
    bool not_secure;
  } cases[] = {
      {"https://chat.qelvo.com/other?x#y", false, nullptr, false},
      {"https://chat.qelvo.com/", true, "https://chat.qelvo.com", false},
      {"https://chat.qelvo.com:8443/", false, "https://chat.qelvo.com:8443", false},
      {"http://chat.qelvo.com/", false, "http://chat.qelvo.com", true},
      {"https://accounts.example.test/signin?next=/", false, "https://accounts.example.test",
       false},
      {"http://127.0.0.1:8080/p", false, "http://127.0.0.1:8080", true},
      // Look-alike letters are named in their ASCII form.
      {"https://q\xD0\xB5lvo.com/", false, "https://xn--qlvo-v4d.com", false},
      {"https://user:pass@evil.test/", false, "https://evil.test", false},
      {"about:blank", false, "about:blank", false},
      {"data:text/html,<h1>Sign in</h1>", false, "data:", false},
      {"", true, "about:blank", false},
  };
  for (const auto& c : cases) {
    const auto strip = origin_strip(c.address, c.popup ? nullptr : &*service);
    if (!c.origin) {
      EXPECT_FALSE(strip) << c.address;
      continue;
    }
    ASSERT_TRUE(strip) << c.address;
    EXPECT_EQ(strip->origin, c.origin) << c.address;
    EXPECT_EQ(strip->not_secure, c.not_secure) << c.address;
  }
}

}  // namespace
}  // namespace qelvo::shell
