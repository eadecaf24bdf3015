// The browsers' shared conformance data for URL parsing and domain-to-ASCII,
// one test per case.
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/url/url.h"

namespace qelvo::url {
namespace {

using nlohmann::json;

struct WptCase {
  size_t index = 0;  // position in the file, so a failure can be found there
  json data;
};

// gtest prints this with every failure of a case: the input is the point.
void PrintTo(const WptCase& c, std::ostream* os) {
  *os << "#" << c.index << " input=" << c.data.at("input").dump();
  if (c.data.contains("base")) *os << " base=" << c.data.at("base").dump();
}

std::vector<WptCase> load_cases(const std::string& file) {
  std::ifstream in(std::string(QELVO_TEST_DATA_DIR) + "/wpt/" + file);
  const json all = json::parse(in, nullptr, /*allow_exceptions=*/false);
  std::vector<WptCase> cases;
  if (!all.is_array()) return cases;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].is_object()) cases.push_back({i, all[i]});  // strings are comments
  }
  return cases;
}

const std::vector<WptCase>& url_cases() {
  static const std::vector<WptCase> cases = load_cases("urltestdata.json");
  return cases;
}

const std::vector<WptCase>& toascii_cases() {
  static const std::vector<WptCase> cases = load_cases("toascii.json");
  return cases;
}

std::string case_name(const testing::TestParamInfo<WptCase>& info) {
  return "case" + std::to_string(info.param.index);
}

TEST(WptData, FilesLoad) {
  // Guards against a missing or unreadable file silently running nothing.
  EXPECT_GT(url_cases().size(), 800u);
  EXPECT_GT(toascii_cases().size(), 80u);
}

class UrlTestData : public testing::TestWithParam<WptCase> {};

TEST_P(UrlTestData, ParsesAsExpected) {
  const json& expected = GetParam().data;
  const std::string input = expected.at("input").get<std::string>();
  const bool should_fail = expected.value("failure", false);

  std::optional<Url> base;
  if (expected.contains("base") && !expected.at("base").is_null()) {
    auto parsed_base = parse(expected.at("base").get<std::string>());
    if (!parsed_base) {
      EXPECT_TRUE(should_fail) << "base failed: " << parsed_base.error().text();
      return;
    }
    base = std::move(*parsed_base);
  }

  const auto url = parse(input, base ? &*base : nullptr);
  if (should_fail) {
    EXPECT_FALSE(url.ok()) << "parsed as " << url->href();
    return;
  }
  ASSERT_TRUE(url.ok()) << "failed: " << url.error().text();

  EXPECT_EQ(url->href(), expected.at("href").get<std::string>());
  if (expected.contains("origin")) {
    EXPECT_EQ(url->origin(), expected.at("origin").get<std::string>());
  }
  EXPECT_EQ(url->protocol(), expected.at("protocol").get<std::string>());
  EXPECT_EQ(url->username(), expected.at("username").get<std::string>());
  EXPECT_EQ(url->password(), expected.at("password").get<std::string>());
  EXPECT_EQ(url->host(), expected.at("host").get<std::string>());
  EXPECT_EQ(url->hostname(), expected.at("hostname").get<std::string>());
  EXPECT_EQ(url->port(), expected.at("port").get<std::string>());
  EXPECT_EQ(url->pathname(), expected.at("pathname").get<std::string>());
  EXPECT_EQ(url->search(), expected.at("search").get<std::string>());
  EXPECT_EQ(url->hash(), expected.at("hash").get<std::string>());

  // What we print must read back as the same address.
  const auto reparsed = parse(url->href());
  ASSERT_TRUE(reparsed.ok()) << "href does not parse: " << url->href();
  EXPECT_EQ(reparsed->href(), url->href());
}

INSTANTIATE_TEST_SUITE_P(Wpt, UrlTestData, testing::ValuesIn(url_cases()), case_name);

class ToAsciiData : public testing::TestWithParam<WptCase> {};

// Read the way the web platform's own test does: as the host of an https
// address, and also through the host parser alone.
TEST_P(ToAsciiData, HostParsesAsExpected) {
  const json& expected = GetParam().data;
  const std::string input = expected.at("input").get<std::string>();
  const auto url = parse("https://" + input + "/x");
  const auto host = parse_host(input);

  if (expected.at("output").is_null()) {
    EXPECT_FALSE(url.ok()) << "parsed as " << url->href();
    EXPECT_FALSE(host.ok()) << "host parsed as " << host->serialize();
    return;
  }
  const std::string output = expected.at("output").get<std::string>();
  ASSERT_TRUE(url.ok()) << "failed: " << url.error().text();
  EXPECT_EQ(url->host(), output);
  EXPECT_EQ(url->hostname(), output);
  EXPECT_EQ(url->pathname(), "/x");
  EXPECT_EQ(url->href(), "https://" + output + "/x");
  ASSERT_TRUE(host.ok()) << "host failed: " << host.error().text();
  EXPECT_EQ(host->serialize(), output);
}

INSTANTIATE_TEST_SUITE_P(Wpt, ToAsciiData, testing::ValuesIn(toascii_cases()), case_name);

}  // namespace
}  // namespace qelvo::url
