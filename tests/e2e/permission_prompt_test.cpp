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

// Asks for the location and gives back how it was answered: "granted",
// "denied", or what failed otherwise.
constexpr const char* kAskLocation = R"(new Promise((resolve) =>
    navigator.geolocation.getCurrentPosition(() => resolve('granted'),
        (e) => resolve(e.code === e.PERMISSION_DENIED ? 'denied' : 'granted'), { timeout: 3000 })))";
constexpr const char* kAskCamera = R"(navigator.mediaDevices.getUserMedia({ video: true })
    .then(() => 'granted', (e) => e.name === 'NotAllowedError' ? 'denied' : e.name))";

// Where the request comes from, the page that makes it, and what the page
// must get without a prompt: a request that cannot name who asks is denied.
struct AskerCase {
  const char* name;
  std::string page;    // served at "/"
  std::string other;   // served at "/other.html", on either origin
  const char* answer;  // JSON
};

void PrintTo(const AskerCase& asker, std::ostream* out) {
  *out << asker.name;
}

std::string other_origin() {
  return "http://localhost:" + std::to_string(QELVO_E2E_PORT);
}

// The page at "/" reports "answer" from what a frame or popup posts to it.
std::string relaying_page(const std::string& opening) {
  return std::string(kPageHarness) + R"(<body><script>
    addEventListener('message', async (event) => {
      await report('answer', event.data);
      finish();
    });
  )" + opening +
         "</script></body>";
}

std::string posting_page(const char* ask, const char* to) {
  return std::string("<script>") + ask + ".then((answer) => " + to +
         ".postMessage(answer, '*'));</script>";
}

class PromptlessPermissionTest : public ProgramFixture,
                                 public ::testing::WithParamInterface<AskerCase> {};

TEST_P(PromptlessPermissionTest, IsDeniedWithoutAPrompt) {
  serve({{"/", GetParam().page}, {"/other.html", GetParam().other}});
  start(environment());
  ASSERT_TRUE(server_->wait_for("/done", 30s)) << program_->standard_error();
  EXPECT_EQ(page_reports(*server_).at("answer"), GetParam().answer);
  EXPECT_FALSE(display_.wait_for_window("Permission request", 0s));
}

INSTANTIATE_TEST_SUITE_P(
    Askers, PromptlessPermissionTest,
    ::testing::Values(
        AskerCase{"CrossOriginFrameAsksForTheCamera",
                  relaying_page("document.body.appendChild(Object.assign("
                                "document.createElement('iframe'), { src: '" +
                                other_origin() + "/other.html' }));"),
                  posting_page(kAskCamera, "parent"), R"("denied")"},
        AskerCase{"CrossOriginFrameAsksForTheLocation",
                  relaying_page("document.body.appendChild(Object.assign("
                                "document.createElement('iframe'), { src: '" +
                                other_origin() + "/other.html' }));"),
                  posting_page(kAskLocation, "parent"), R"("denied")"},
        // The opener runs the asking code in the popup's own window.
        AskerCase{"BlankPopupScriptedByItsOpener",
                  relaying_page(std::string("const ask = () => ") + kAskLocation + R"(;
                      window.open('', '_blank', 'width=300,height=200')
                          .eval('(' + ask + ')().then((a) => opener.postMessage(a, "*"))');)"),
                  "", R"("denied")"},
        // Same address, but an opaque origin.
        AskerCase{"SandboxedFrame",
                  relaying_page("const frame = Object.assign(document.createElement('iframe'), "
                                "{ src: '/other.html' });"
                                "frame.setAttribute('sandbox', 'allow-scripts');"
                                "document.body.appendChild(frame);"),
                  posting_page(kAskLocation, "parent"), R"("denied")"}),
    [](const auto& info) { return std::string(info.param.name); });

class PermissionPromptWindowTest : public ProgramFixture {};

TEST_F(PermissionPromptWindowTest, APopupsPromptLeavesTheMainWindowFreeToClose) {
  serve({{"/", R"(<script>window.open('/popup.html', '_blank', 'width=300,height=200');</script>)"},
         {"/popup.html", std::string("<script>") + kAskLocation + ";</script>"}});
  start(environment());
  ASSERT_TRUE(display_.wait_for_window("Permission request", 30s)) << program_->standard_error();
  const auto main = display_.wait_for_window("QelvoChat", 1s);
  ASSERT_TRUE(main);
  EXPECT_EQ(close_window(*main), 0) << program_->standard_error();
}

// A page that reloads after every Deny and asks again, three times: the
// user is asked once.
TEST_F(PermissionPromptWindowTest, ADenyHoldsForTheOriginAcrossReloads) {
  serve({{"/", std::string(kPageHarness) + "<script>const ask = () => " + kAskLocation + R"(;
    (async () => {
      const denials = Number(sessionStorage.denials || 0) + (await ask() === 'denied' ? 1 : 0);
      sessionStorage.denials = denials;
      await report('denials', denials);
      if (denials >= 3) finish(); else location.reload();
    })();
  </script>)"}});
  start(environment());
  int prompts = 0;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!server_->wait_for("/done", 0s) && std::chrono::steady_clock::now() < deadline) {
    if (const auto prompt = display_.wait_for_window("Permission request", 1s)) {
      ++prompts;
      EXPECT_TRUE(display_.press_keys(prompt->id, {"Alt_L", "d"}));
      EXPECT_TRUE(display_.wait_until_gone("Permission request", 5s));
    }
  }
  ASSERT_TRUE(server_->wait_for("/done", 0s)) << program_->standard_error();
  EXPECT_EQ(page_reports(*server_).at("denials"), "3");
  EXPECT_EQ(prompts, 1);
}

}  // namespace
}  // namespace qelvo::testing
