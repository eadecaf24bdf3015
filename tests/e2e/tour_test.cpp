// The page kit's tour (page-kit/tour/, scripts/tour.sh) in the real program:
// every answer arrives, the window table follows a resize, and the refusal
// and the outside-the-shell texts are shown. With QELVO_E2E_SCREENSHOTS set
// it keeps the picture docs/page-kit-tour.png is made from.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <thread>

#include "support/page_harness.h"
#include "support/program_fixture.h"

namespace qelvo::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// A file that cannot be opened yields an empty string, with no error here. For the tour's
// index.html that surfaces in the caller: no closing body tag is found, and std::string::replace
// throws std::out_of_range for the npos position.
std::string read_kit_file(const std::string& relative) {
  std::ifstream in(std::string(QELVO_PAGE_KIT_DIR) + "/" + relative);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Added to the tour's own page: reads what it shows, through the harness.
const char* kTourReader = R"(<script>
  const answers = () => Object.fromEntries(
      [...document.querySelectorAll('[data-answer]')].map((e) => [e.dataset.answer, e.textContent]));
  const outside = () => {
    const frame = document.querySelector('iframe').contentDocument;
    return frame && Object.fromEntries(
        [...frame.querySelectorAll('[data-answer]')].map((e) => [e.dataset.answer, e.textContent]));
  };
  const events = () => [...document.querySelectorAll('#events li')].map((e) => e.textContent.replace(/^\S+ /, ''));
  window.addEventListener('load', async () => {
    await waitFor(() => document.documentElement.dataset.tour === 'ready' &&
                        !Object.values(answers()).includes('…') &&
                        outside() && !Object.values(outside()).includes('…'));
    document.querySelector('#emit').click();
    document.querySelector('#open').click();
    await waitFor(() => answers().open !== 'opening…' && events().length > 1);
    await report('answers', answers());
    await report('outside', outside());
    await report('events', events());
    const before = answers()['window.innerSize'];
    await waitFor(() => answers()['window.innerSize'] !== before);
    await sleep(300);
    await report('resized', answers()['window.innerSize']);
    await report('events-after-resize', events());
  });
</script>
)";

using TourTest = ProgramFixture;

// Runs in two halves around one resize: the page reports what it shows at the starting size, the
// test checks that, then resizes the window and waits for a second set of reports. The report
// names and their order in kTourReader have to stay in step with this body.
TEST_F(TourTest, EveryKitFunctionShowsItsAnswerAndTheWindowFollowsAResize) {
  const auto env = recording_opener();
  std::string index = read_kit_file("tour/index.html");
  // Replacing zero characters inserts, so the scripts land just before the closing tag. The
  // harness goes first because the reader builds on it.
  index.replace(index.find("</body>"), 0, std::string(kPageHarness) + kTourReader);
  const std::map<std::string, std::pair<std::string, std::string>> files = {
      {"/", {"text/html; charset=utf-8", index}},
      {"/tour/tour.js", {"text/javascript", read_kit_file("tour/tour.js")}},
      {"/tour/tour.css", {"text/css", read_kit_file("tour/tour.css")}},
      {"/tour/outside.html", {"text/html; charset=utf-8", read_kit_file("tour/outside.html")}},
      {"/qelvo-page-kit.js", {"text/javascript", read_kit_file("qelvo-page-kit.js")}},
  };
  // The handler keeps its own copy of the map, because server_ is a fixture member while `files`
  // is a local. Paths outside the map, /report among them, are answered with a plain 200.
  server_ = std::make_unique<LoopbackServer>(QELVO_E2E_PORT, [files](const HttpRequest& request) {
    const auto file = files.find(request.path());
    if (file != files.end()) return HttpResponse{200, file->second.first, file->second.second};
    return HttpResponse{200, "text/plain", "ok"};
  });
  ASSERT_TRUE(server_->listening());
  auto environment_ = environment();
  // On equal names the opener's entries win over the base environment. They go in before start()
  // so that the program is launched with them.
  for (const auto& [name, value] : env) environment_[name] = value;
  start(environment_);
  const auto window = main_window();
  ASSERT_TRUE(window);
  ASSERT_TRUE(server_->wait_for("/report", 60s)) << program_->standard_error();
  // The script awaits each report before sending the next, in the order answers, outside, events.
  // Once events has arrived the other two are there as well, so the at() calls below find their
  // keys.
  wait_for_report(*server_, "events", 10000ms);
  auto reports = page_reports(*server_);
  ASSERT_EQ(reports.count("events"), 1u) << program_->standard_error();

  // The answers are text contents of page elements, so the checks compare with "false" and "null"
  // as strings, not with a JSON boolean or null.
  const json answers = json::parse(reports.at("answers"));
  EXPECT_EQ(answers["where"],
            "isDesktopShell() → true: inside the QelvoChat desktop shell, window \"main\"");
  EXPECT_EQ(answers["getAppName"], "QelvoChat Win7");
  EXPECT_EQ(answers["getAppVersion"], "1.0.1");
  EXPECT_EQ(answers["greet"], "Hello, World! You've been greeted from C++!");
  EXPECT_EQ(answers["isNotificationPermissionGranted"], "false");
  EXPECT_EQ(answers["requestNotificationPermission"], "denied");
  EXPECT_EQ(answers["window.innerSize"], R"({"width":1280,"height":800})");
  EXPECT_EQ(answers["window.title"], "QelvoChat");
  EXPECT_EQ(answers["refused"],
            "refused: 'window > setTitle' not in the allowlist "
            "(https://chat.qelvo.com/docs/desktop/allowlist)");
  EXPECT_EQ(answers["open"], "null");
  EXPECT_EQ(opened(1), "https://example.com/\n");
  // The total pins how many window answers the tour page shows: adding or removing one there means
  // changing the 20. The loop also rejects a leftover "…" placeholder in the other answers.
  int window_answers = 0;
  for (const auto& [name, value] : answers.items()) {
    if (name.starts_with("window.")) ++window_answers;
    EXPECT_NE(value, "…") << name;
  }
  EXPECT_EQ(window_answers, 20);
  const json outside = json::parse(reports.at("outside"));
  EXPECT_EQ(outside["desktop"], "false");
  EXPECT_EQ(outside["outside"],
            "outside-shell: App.getAppVersion: not running inside the QelvoChat desktop shell "
            "(this page has no window.__QELVO_INVOKE__)");
  // Searched in the raw report, which is still JSON text: the quotes of {"n":1} are therefore
  // escaped with backslashes.
  EXPECT_NE(reports.at("events").find(R"(listen tour:ping from main: {\"n\":1})"),
            std::string::npos)
      << reports.at("events");

  // Both sides differ from the 1280 × 800 checked above, so the script's wait for a changed
  // window.innerSize can end.
  display_.resize(window->id, 1240, 790);
  ASSERT_TRUE(server_->wait_for("/report", 5s));
  wait_for_report(*server_, "events-after-resize", 10000ms);
  // Fetched anew, since the first copy predates the resize. Indexing with [] gives an empty text
  // for a missing report, which then shows as a failed expectation and not as an exception.
  reports = page_reports(*server_);
  // Quoted twice: the element's text is itself JSON, and reporting it wraps it in a JSON string.
  // The earlier innerSize check has one layer because json::parse had removed the outer one.
  EXPECT_EQ(reports["resized"], R"("{\"width\":1240,\"height\":790}")");
  EXPECT_NE(reports["events-after-resize"].find("resize 1240 × 790"), std::string::npos)
      << reports["events-after-resize"];
  // Leaves time for the resized page to be drawn before the picture is taken. A failed capture is
  // passed over without failing the test.
  std::this_thread::sleep_for(500ms);
  if (const auto shot = display_.capture(window->id)) shot->keep("page-kit-tour");
}

}  // namespace
}  // namespace qelvo::testing
