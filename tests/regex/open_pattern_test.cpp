#include <gtest/gtest.h>

#include <chrono>

#include "open_pattern_cases.h"
#include "support/regex/regex.h"

namespace qelvo {
namespace {

TEST(OpenPattern, AnswersEveryCase) {
  auto compiled = Regex::compile(test::kOpenPattern);
  ASSERT_TRUE(compiled.ok()) << compiled.error().message;
  const Regex& regex = compiled.value();
  EXPECT_EQ(regex.pattern(), test::kOpenPattern);

  for (const test::OpenPatternCase& c : test::open_pattern_cases()) {
    SCOPED_TRACE(c.name);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(regex.search(c.input), c.expected);
    if (c.long_input) {
      // Generous: the work is a few milliseconds, but a superlinear engine
      // would take minutes on these inputs.
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
  }
}

}  // namespace
}  // namespace qelvo
