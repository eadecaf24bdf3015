// A page asks for a permission; the user answers in the program's prompt.
#include <gtest/gtest.h>

#include "support/program_fixture.h"

namespace qelvo::testing {
namespace {

using namespace std::chrono_literals;

// Asks for the location twice: the second answer comes without a prompt.
// Granted shows as a position or as "unavailable" (there is no location
// service on the test machine); only a refusal is PERMISSION_DENIED.
const std::string kLocationPage = std::string(kPageHarness) + R"(<script>
  const ask = () => new Promise((resolve) => navigator.geolocation.getCurrentPosition(
      () => resolve('granted'),
      (e) => resolve(e.code === e.PERMISSION_DENIED ? 'denied' : 'granted'),
      { timeout: 3000 }));
  (async () => {
    await report('first', await ask());
    await report('second', await ask());
    finish();
  })();
</script>)";

struct Answer {
  const char* name;
  void (*give)(VirtualDisplay& display, unsigned long prompt);
  const char* page_gets;
};

void PrintTo(const Answer& answer, std::ostream* out) {
  *out << answer.name;
}

class PermissionPromptTest : public ProgramFixture, public ::testing::WithParamInterface<Answer> {};

TEST_P(PermissionPromptTest, ThePageGetsTheUsersAnswerForItsDocument) {
  serve({{"/", kLocationPage}});
  start(environment());
  const auto prompt = display_.wait_for_window("Permission request", 30s);
  ASSERT_TRUE(prompt) << program_->standard_error();
  GetParam().give(display_, prompt->id);

  ASSERT_TRUE(server_->wait_for("/done", 30s)) << program_->standard_error();
  const auto reports = page_reports(*server_);
  EXPECT_EQ(reports.at("first"), std::string("\"") + GetParam().page_gets + "\"");
  EXPECT_EQ(reports.at("second"), reports.at("first"));
  EXPECT_TRUE(display_.wait_until_gone("Permission request", 5s));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PermissionPromptTest,
    ::testing::Values(Answer{"Allow",
                             [](VirtualDisplay& display, unsigned long prompt) {
                               EXPECT_TRUE(display.press_keys(prompt, {"Alt_L", "a"}));
                             },
                             "granted"},
                      Answer{"Deny",
                             [](VirtualDisplay& display, unsigned long prompt) {
                               EXPECT_TRUE(display.press_keys(prompt, {"Alt_L", "d"}));
                             },
                             "denied"},
                      // Enter takes the default, which is the safe answer.
                      Answer{"Enter",
                             [](VirtualDisplay& display, unsigned long prompt) {
                               EXPECT_TRUE(display.press_keys(prompt, {"Return"}));
                             },
                             "denied"},
                      Answer{"PromptClosed",
                             [](VirtualDisplay& display, unsigned long prompt) {
                               EXPECT_TRUE(display.request_close(prompt));
                             },
                             "denied"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qelvo::testing
