// The keys a desktop browser answers for its page, pressed on the real
// program's window through the keyboard device (XTEST).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/program_fixture.h"

namespace qelvo::testing {
namespace {

using namespace std::chrono_literals;

// Every document the window shows, loaded or restored from the back-forward
// cache, reports "load <n>" with its path: n counts them all, in the tab's
// session storage. The page's keys: n goes to /second, x reports the page's
// width under "x <n>", and Ctrl+R is the page's own when KEEP_CTRL_R is set.
std::string counting_page(bool keep_ctrl_r) {
  return std::string(kPageHarness) +
         "<script>const KEEP_CTRL_R = " + (keep_ctrl_r ? "true" : "false") + R"(;
  const count = () => (sessionStorage.loads = Number(sessionStorage.loads || 0) + 1);
  let loads = count();
  report('load ' + loads, { path: location.pathname, width: innerWidth });
  addEventListener('pageshow', (e) => {
    if (!e.persisted) return;
    loads = count();
    report('load ' + loads, { path: location.pathname + ' restored', width: innerWidth });
  });
  addEventListener('keydown', (e) => {
    if (e.key === 'n') location.href = '/second';
    if (e.key === 'x') report('x ' + loads, { width: innerWidth });
    if (KEEP_CTRL_R && e.ctrlKey && e.key === 'r') {
      e.preventDefault();
      report('kept ' + loads, true);
    }
  });
</script><p>Keys</p>)";
}

class PageKeysTest : public ProgramFixture {
 protected:
  // The report `name` once the page has sent it; empty when it never did.
  std::string wait_for(const std::string& name) {
    const auto reports = wait_for_report(*server_, name, 30s);
    const auto found = reports.find(name);
    return found == reports.end() ? std::string() : found->second;
  }
  // The requests for `path` so far, in order.
  std::vector<HttpRequest> requests_for(const std::string& path) const {
    std::vector<HttpRequest> found;
    for (auto& request : server_->requests()) {
      if (request.path() == path) found.push_back(request);
    }
    return found;
  }
};

TEST_F(PageKeysTest, ReloadBackForwardAndPrintAsInABrowser) {
  serve({{"/", counting_page(false)}, {"/second", counting_page(false)}});
  start(environment());
  const auto window = main_window();
  ASSERT_TRUE(window) << program_->standard_error();
  ASSERT_NE(wait_for("load 1"), "") << program_->standard_error();

  const struct {
    std::vector<std::string> keys;
    const char* shows;  // the path the next document reports, "" for any
  } steps[] = {
      {{"F5"}, "/"},
      {{"Control_L", "r"}, "/"},
      {{"Control_L", "Shift_L", "r"}, "/"},
      {{"n"}, "/second"},
      // Loaded again or restored, as the engine likes.
      {{"Alt_L", "Left"}, ""},
      {{"Alt_L", "Right"}, ""},
  };
  int loads = 1;
  std::vector<std::string> shown;
  for (const auto& step : steps) {
    ASSERT_TRUE(display_.press_keys(window->id, step.keys));
    const std::string report = wait_for("load " + std::to_string(++loads));
    ASSERT_NE(report, "") << step.keys.back() << program_->standard_error();
    const std::string path = nlohmann::json::parse(report)["path"];
    if (*step.shows) {
      EXPECT_EQ(path, step.shows) << step.keys.back();
    }
    shown.push_back(path);
  }
  EXPECT_TRUE(shown[4].starts_with("/ ") || shown[4] == "/") << shown[4];
  EXPECT_TRUE(shown[5].starts_with("/second")) << shown[5];

  // The first load and F5 and Ctrl+R may use what is cached; Ctrl+Shift+R
  // asks the server again.
  const auto firsts = requests_for("/");
  ASSERT_GE(firsts.size(), 4u);
  EXPECT_EQ(firsts[2].header("cache-control").find("no-cache"), std::string::npos);
  EXPECT_NE(firsts[3].header("cache-control").find("no-cache"), std::string::npos)
      << firsts[3].header("cache-control");

  ASSERT_TRUE(display_.press_keys(window->id, {"Control_L", "p"}));
  const auto dialog = display_.wait_for_window("Print", 30s);
  ASSERT_TRUE(dialog) << program_->standard_error();
  EXPECT_TRUE(display_.request_close(dialog->id));
  EXPECT_TRUE(display_.wait_until_gone("Print", 10s));
  // Still at work, and the keys still reach it.
  ASSERT_TRUE(display_.press_keys(window->id, {"F5"}));
  EXPECT_NE(wait_for("load " + std::to_string(++loads)), "") << program_->standard_error();
  EXPECT_TRUE(program_->running());
}

TEST_F(PageKeysTest, APageThatCancelsAKeyKeepsItAndZoomAndDeveloperToolsStayOff) {
  serve({{"/", counting_page(true)}});
  start(environment());
  const auto window = main_window();
  ASSERT_TRUE(window) << program_->standard_error();
  const std::string first = wait_for("load 1");
  ASSERT_NE(first, "") << program_->standard_error();
  const int windows = display_.mapped_window_count();

  ASSERT_TRUE(display_.press_keys(window->id, {"Control_L", "r"}));
  ASSERT_NE(wait_for("kept 1"), "");
  for (const std::vector<std::string>& keys :
       std::vector<std::vector<std::string>>{{"Control_L", "equal"},
                                             {"Control_L", "KP_Add"},
                                             {"Control_L", "minus"},
                                             {"F12"},
                                             {"Control_L", "Shift_L", "i"}}) {
    ASSERT_TRUE(display_.press_keys(window->id, keys));
  }
  ASSERT_TRUE(display_.press_keys(window->id, {"F5"}));
  ASSERT_NE(wait_for("load 2"), "");
  ASSERT_TRUE(display_.press_keys(window->id, {"x"}));
  // Had Ctrl+R reloaded, F5 would have made this the third document.
  const std::string x = wait_for("x 2");
  ASSERT_NE(x, "") << page_reports(*server_).size();
  // The same width: no zoom.
  EXPECT_EQ(nlohmann::json::parse(x)["width"], nlohmann::json::parse(first)["width"]);
  EXPECT_EQ(display_.mapped_window_count(), windows);
}

}  // namespace
}  // namespace qelvo::testing
