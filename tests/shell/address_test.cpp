/*
 * Checks which address a window opens, given its own entry, the app's content source and the
 * choice of http or https for local content. Each row of one table holds these inputs and either
 * the resulting href or the error text, and a single parameterized test runs them all.
 */
#include "shell/address.h"

#include <gtest/gtest.h>

namespace qelvo::shell {
namespace {

ContentSource service(const char* text) {
  return url::parse(text).value();
}

struct AddressCase {
  const char* name;
  ContentSource source;
  bool local_over_http;
  WindowUrl entry_url;
  // Compared with the href or the error text depending on `fails`, so the two fields have to be
  // set together.
  const char* expected;  // href, or the error text
  bool fails;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in
// place of the object's raw bytes.
void PrintTo(const AddressCase& c, std::ostream* out) {
  *out << c.name;
}

class AddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressTest, ResolvesLikeTheWindowExpects) {
  const auto& c = GetParam();
  const auto address = window_address(c.entry_url, c.source, c.local_over_http);
  if (c.fails) {
    ASSERT_FALSE(address);
    EXPECT_EQ(address.error().text(), c.expected);
  } else {
    ASSERT_TRUE(address) << address.error().text();
    EXPECT_EQ(address->href(), c.expected);
  }
}

// Shared by the absolute and the relative data URL cases, which must be refused with the same
// words.
const char kDataRefusal[] =
    "invalid window url: data URLs are not supported without the `window-data-url` feature.";

INSTANTIATE_TEST_SUITE_P(
    Cases, AddressTest,
    ::testing::Values(
        AddressCase{"IndexIsTheBaseItself", service("https://chat.qelvo.com/"), false,
                    RelativePath{"index.html"}, "https://chat.qelvo.com/", false},
        AddressCase{"IndexKeepsABasePath", service("https://h.test/app/?q=1"), false,
                    RelativePath{"index.html"}, "https://h.test/app/?q=1", false},
        AddressCase{"OtherPathsResolve", service("https://h.test/app/"), false,
                    RelativePath{"../other.html?x#y"}, "https://h.test/other.html?x#y", false},
        AddressCase{"AbsoluteUrlUnchanged", service("https://h.test/"), false,
                    AbsoluteUrl{"http://127.0.0.1:8080/x"}, "http://127.0.0.1:8080/x", false},
        AddressCase{"LocalContentOverHttps", LocalContent{"dist"}, false, RelativePath{"page.html"},
                    "https://qelvo.localhost/page.html", false},
        AddressCase{"LocalContentOverHttp", LocalContent{"dist"}, true, RelativePath{"index.html"},
                    "http://qelvo.localhost/", false},
        AddressCase{"AbsoluteDataUrlRefused", service("https://h.test/"), false,
                    AbsoluteUrl{"data:text/html,<p>hi"}, kDataRefusal, true},
        AddressCase{"RelativeDataUrlRefused", service("https://h.test/"), false,
                    RelativePath{"data:text/html,hi"}, kDataRefusal, true},
        AddressCase{"UnparsableAbsoluteUrl", service("https://h.test/"), false,
                    AbsoluteUrl{"https://exa mple.test/"},
                    "invalid window url: invalid domain character", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qelvo::shell
