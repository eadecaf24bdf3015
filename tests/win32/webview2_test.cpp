// The web view layer of the real program, against a stand-in for the
// WebView2 runtime (webview2_double/) that records every call and plays a
// scripted page. The program finds the stand-in as it finds a real runtime:
// installed for the current user, with no loader beside the program.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "fake_runtime.h"
#include "webview2_run.h"

namespace qelvo::win32_test {
namespace {

// The stand-in, installed for the whole run as Stable for the current user.
class InstalledRuntime : public ::testing::Environment {
 public:
  void SetUp() override {
    forget_installs_and_policies();
    ASSERT_TRUE(register_install(HKEY_CURRENT_USER, kStable, QELVO_RUNTIME_FOLDER));
  }
  void TearDown() override { forget_installs_and_policies(); }
};
::testing::Environment* const kInstalledRuntime =
    ::testing::AddGlobalTestEnvironment(new InstalledRuntime);

std::filesystem::path runtime_library() {
  return std::filesystem::path(QELVO_RUNTIME_FOLDER).make_preferred() / kLibraryInFolder;
}

constexpr const char* kServiceUrl = "https://chat.qelvo.test/";
constexpr const char* kGreeting = "You've been greeted from C++!";

TEST_F(WebView2Run, CreatesTheWebViewStepByStepAndEndsWithZeroWhenTheWindowCloses) {
  ASSERT_EQ(run({"resize 900 700", "close-window"}), 0) << error_output_;
  EXPECT_EQ(error_output_, "");
  const auto log = calls();
  ASSERT_FALSE(log.empty());

  wchar_t language[32] = {};
  LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), language, 32,
                   LOCALE_ALLOW_NEUTRAL_NAMES);
  EXPECT_EQ(log.front(),
            "CreateWebViewEnvironmentWithOptionsInternal library=\"" +
                as_logged(utf8(runtime_library().wstring())) + "\" check=1 type=0 data=\"" +
                as_logged(utf8(data_folder().wstring())) + "\" language=\"" + utf8(language) +
                "\" arguments=\"--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection\""
                " version=\"101.0.1210.39\"");

  EXPECT_TRUE(in_order(log, {
                                "CreateCoreWebView2Controller window",
                                "get_CoreWebView2",
                                "add_WindowCloseRequested",
                                "get_Settings",
                                "put_IsStatusBarEnabled 0",
                                "put_AreDefaultContextMenusEnabled 1",
                                "put_IsZoomControlEnabled 0",
                                "put_AreDevToolsEnabled 0",
                                "put_IsPinchZoomEnabled 0",
                                "put_Bounds 0 0 ",
                                "AddScriptToExecuteOnDocumentCreated ",
                                "add_WebMessageReceived",
                                "add_ContentLoading",
                                "add_ProcessFailed",
                                "add_NavigationStarting",
                                "AddWebResourceRequestedFilter https://qelvo.* 0",
                                "add_WebResourceRequested",
                                std::string("Navigate ") + kServiceUrl,
                                "put_IsVisible 1",
                                "MoveFocus 0",
                                "add_GotFocus",
                                "add_LostFocus",
                                // The parent's size and moves reach the controller.
                                "step resize",
                                "NotifyParentWindowPositionChanged",
                                "put_Bounds 0 0 ",
                                "step close-window",
                                "Close",
                            }));
  // Accelerator keys stay the runtime's; no theme is forced, so the
  // profile's colour scheme is left alone.
  EXPECT_TRUE(calls_to("put_AreBrowserAcceleratorKeysEnabled").empty());
  EXPECT_TRUE(calls_to("put_PreferredColorScheme").empty());
  EXPECT_EQ(calls_to("Navigate ").size(), 1u);
  const auto bounds = calls_to("put_Bounds ");
  ASSERT_GE(bounds.size(), 2u);
  int left = -1, top = -1, right = 0, bottom = 0;
  std::sscanf(bounds.back().c_str(), "put_Bounds %d %d %d %d", &left, &top, &right, &bottom);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(top, 0);
  EXPECT_LT(right, 900);  // the client area inside a 900 x 700 frame
  EXPECT_LT(bottom, 700);
  EXPECT_GT(right, 800);

  // Each script is registered only after the one before it has completed.
  std::vector<std::string> scripts;
  for (size_t i = 0; i < log.size(); ++i) {
    if (!starts_with(log[i], "AddScriptToExecuteOnDocumentCreated ") ||
        log[i] == "AddScriptToExecuteOnDocumentCreated completed") {
      continue;
    }
    scripts.push_back(log[i]);
    ASSERT_LT(i + 1, log.size());
    EXPECT_EQ(log[i + 1], "AddScriptToExecuteOnDocumentCreated completed") << i;
  }
  ASSERT_GE(scripts.size(), 4u);
  EXPECT_NE(scripts[0].find("window.chrome.webview"), std::string::npos);
  EXPECT_NE(scripts[0].find("'ipc'"), std::string::npos);
  EXPECT_NE(scripts[0].find("__WEBVIEW_LEFT_MOUSE_DOWN__"), std::string::npos);
  EXPECT_NE(scripts[0].find("__WEBVIEW_MOUSE_MOVE__"), std::string::npos);
  EXPECT_NE(scripts[1].find("__QELVO_POST_MESSAGE__"), std::string::npos);
  EXPECT_NE(scripts[2].find("__QELVO_METADATA__"), std::string::npos);
  EXPECT_NE(scripts[2].find("const currentLabel = JSON.parse('\"main\"')"), std::string::npos);
}

TEST_F(WebView2Run, PageMessagesReachTheBridgeAndTheAnswersComeBackAsScripts) {
  const std::string greet = R"({"cmd":"greet","callback":11,"error":12,"name":"World"})";
  const auto module = [](int id, const std::string& name, const std::string& message) {
    return "post {\"cmd\":\"qelvo\",\"callback\":" + std::to_string(id) +
           ",\"error\":" + std::to_string(id + 1) + ",\"__qelvoModule\":\"" + name +
           "\",\"message\":" + message + "}";
  };
  const long status = run({
      "post __WEBVIEW_MOUSE_MOVE__",
      "post __WEBVIEW_LEFT_MOUSE_DOWN__",
      R"(post-json {"cmd":"greet","callback":21,"error":22,"name":"not a string"})",
      "post " + greet,
      "wait window[\"_11\"]",
      // Read up to the first NUL; a lone surrogate becomes U+FFFD.
      R"(post {"cmd":"greet","callback":31,"error":32,"name":"a\uD800b"}\u0000tail)",
      "wait window[\"_31\"]",
      R"(post {"cmd": "greet", "callback": "7", "error": 8})",
      "wait console.error",
      module(41, "App", R"({"cmd":"getAppVersion"})"),
      "wait window[\"_41\"]",
      module(51, "Window", R"({"cmd":"manage","data":{"label":"main","cmd":{"type":"title"}}})"),
      "wait window[\"_51\"]",
      module(61, "Window", R"({"cmd":"manage","data":{"cmd":{"type":"setTitle","payload":"x"}}})"),
      "wait window[\"_62\"]",
      module(71, "Notification", R"({"cmd":"requestNotificationPermission"})"),
      "wait window[\"_71\"]",
      "request https://qelvo.localhost/index.html",
      std::string("request ") + kServiceUrl + "app.js",
      // Another origin: the bridge refuses it.
      "navigate https://elsewhere.test/",
      "commit https://elsewhere.test/",
      R"(post {"cmd":"greet","callback":81,"error":82,"name":"remote"})",
      "wait window[\"_82\"]",
      "page-close",
  });
  ASSERT_EQ(status, 0) << error_output_;
  EXPECT_EQ(error_output_, "");

  EXPECT_EQ(scripts_with(std::string("window[\"_11\"](\"Hello, World! ") + kGreeting + "\")"), 1u);
  EXPECT_EQ(scripts_with("window[\"_31\"](\"Hello, a\xEF\xBF\xBD"
                         "b! " +
                         std::string(kGreeting)),
            1u);
  EXPECT_EQ(scripts_with("expected u64 at line 1 column 32"), 1u);
  // Neither the mouse reports nor the non-string message reached the bridge.
  EXPECT_EQ(scripts_with("console.error"), 1u);
  EXPECT_EQ(scripts_with("_21"), 0u);
  EXPECT_EQ(scripts_with("window[\"_41\"](\"1.0.1\")"), 1u);
  EXPECT_EQ(scripts_with("window[\"_51\"](\"QelvoChat\")"), 1u);
  EXPECT_EQ(scripts_with("window[\"_62\"](\"'window > setTitle' not in the allowlist"), 1u);
  EXPECT_EQ(scripts_with("window[\"_71\"](\"denied\")"), 1u);
  EXPECT_EQ(scripts_with("window[\"_82\"]("), 1u);
  EXPECT_EQ(scripts_with("window[\"_81\"]("), 0u);
  for (const auto& line : calls_to("ExecuteScript ")) {
    EXPECT_EQ(line.find("(with handler)"), std::string::npos) << line;
  }

  const auto log = calls();
  EXPECT_TRUE(in_order(log, {"step navigate", "NavigationStarting get_Uri"}));
  EXPECT_TRUE(calls_to("NavigationStarting put_Cancel").empty());
  // Local content reaches our handler; the service's own addresses do not.
  EXPECT_TRUE(in_order(log, {"step request", "CreateWebResourceResponse no content 404",
                             "WebResourceRequested put_Response 404"}));
  EXPECT_EQ(
      calls_to("request not filtered "),
      std::vector<std::string>{std::string("request not filtered ") + kServiceUrl + "app.js"});
  EXPECT_EQ(calls_to("WebResourceRequested put_Response").size(), 1u);
  EXPECT_TRUE(
      in_order(log, {"step page-close", "Close", "WindowCloseRequested answered 0x00000000"}));
}

TEST_F(WebView2Run, APageIsJudgedByTheDocumentThatPostedNotByWhereTheWebViewIsGoing) {
  const auto greet = [](int id) {
    return "post {\"cmd\":\"greet\",\"callback\":" + std::to_string(id) +
           ",\"error\":" + std::to_string(id + 1) + ",\"name\":\"page\"}";
  };
  const long status = run({
      "commit https://remote.test/page",
      greet(11),
      "wait window[\"_12\"]",
      // Redirected to the service: the web view's Source is the service's
      // long before the service's document replaces the remote one.
      std::string("navigate ") + kServiceUrl,
      greet(21),
      "wait window[\"_22\"]",
      std::string("commit ") + kServiceUrl,
      // The remote document, still running, is not heard any more.
      "post-previous {\"cmd\":\"greet\",\"callback\":31,\"error\":32,\"name\":\"late\"}",
      greet(41),
      "wait window[\"_41\"]",
      "page-close",
  });
  ASSERT_EQ(status, 0) << error_output_;
  const std::string refusal =
      "Scope not defined for window `main` and URL `https://remote.test/page`.";
  EXPECT_EQ(scripts_with("window[\"_12\"](\"" + refusal), 1u);
  EXPECT_EQ(scripts_with("window[\"_22\"](\"" + refusal), 1u);
  EXPECT_EQ(scripts_with("window[\"_11\"]("), 0u);
  EXPECT_EQ(scripts_with("window[\"_21\"]("), 0u);
  EXPECT_EQ(scripts_with("_31"), 0u);
  EXPECT_EQ(scripts_with("_32"), 0u);
  EXPECT_EQ(scripts_with("window[\"_41\"](\"Hello, page! "), 1u);
}

TEST_F(WebView2Run, CloseRequestsAndFocusReachListeningPagesAndAListenerKeepsTheWindowOpen) {
  const auto listen = [](int id, const std::string& event) {
    return "post {\"cmd\":\"qelvo\",\"callback\":" + std::to_string(id) +
           ",\"error\":" + std::to_string(id + 1) +
           ",\"__qelvoModule\":\"Event\",\"message\":{\"cmd\":\"listen\",\"event\":\"" + event +
           "\",\"windowLabel\":\"main\",\"handler\":" + std::to_string(id + 500) + "}}";
  };
  const long status = run({
      listen(11, "qelvo://close-requested"),
      "wait window[\"_11\"]",
      listen(21, "qelvo://focus"),
      "wait window[\"_21\"]",
      "close-window",
      "wait event: \"qelvo://close-requested\"",
      "focus",
      "wait event: \"qelvo://focus\"",
      "sleep 300",
      // Still open and answering.
      R"(post {"cmd":"greet","callback":31,"error":32,"name":"still here"})",
      "wait window[\"_31\"]",
      "page-close",
  });
  ASSERT_EQ(status, 0) << error_output_;
  const auto log = calls();
  EXPECT_TRUE(in_order(log, {"step close-window", "ExecuteScript ", "step focus", "ExecuteScript ",
                             "step post", "ExecuteScript ", "step page-close", "Close"}));
  EXPECT_EQ(calls_to("Close").size(), 1u);
  EXPECT_EQ(scripts_with("event: \"qelvo://close-requested\""), 1u);
  EXPECT_EQ(scripts_with("event: \"qelvo://focus\""), 1u);
}

// Only the document the window shows has a say: one the window never loaded
// cannot take it over, and the one it showed loses it as soon as the next
// document starts to load, long before that one has run a line.
TEST_F(WebView2Run, TheShownDocumentKeepsTheWindowUntilTheNextOneStartsLoading) {
  const auto greet = [](int id, const std::string& step = "post") {
    return step + " {\"cmd\":\"greet\",\"callback\":" + std::to_string(id) +
           ",\"error\":" + std::to_string(id + 1) + ",\"name\":\"page\"}";
  };
  const long status = run({
      R"(post {"cmd":"qelvo","callback":11,"error":12,"__qelvoModule":"Event","message":)"
      R"({"cmd":"listen","event":"qelvo://close-requested","windowLabel":"main","handler":99}})",
      "wait window[\"_11\"]",
      "claim https://chat.qelvo.test/popup",
      greet(21, "post-claimer"),
      greet(31),
      "wait window[\"_31\"]",
      // The service's listener still holds the window open.
      "close-window",
      "wait event: \"qelvo://close-requested\"",
      std::string("load ") + kServiceUrl + "next",
      greet(41, "post-previous"),
      // No document's listener is in force: the window closes at once.
      "close-window",
      // Back to the message loop, which handles the request before the
      // next step: the page closes the window only if it is still open.
      "sleep 100",
      "page-close",
  });
  ASSERT_EQ(status, 0) << error_output_;
  EXPECT_EQ(scripts_with("window[\"_31\"](\"Hello, page! "), 1u);
  for (const char* unheard : {"_21", "_22", "_41", "_42"}) {
    EXPECT_EQ(scripts_with(unheard), 0u) << unheard;
  }
  EXPECT_EQ(scripts_with("event: \"qelvo://close-requested\""), 1u);

  // Closed on the request itself, not by the page afterwards.
  const auto log = calls();
  const auto last_request = std::find(log.rbegin(), log.rend(), "step close-window").base();
  const auto closed = std::find(last_request, log.end(), "Close");
  ASSERT_NE(closed, log.end());
  EXPECT_TRUE(std::find(last_request, closed, "step page-close") == closed)
      << "the window stayed open after the close request";
}

// After a commit, the document being left still posts, and its page code can
// post raw frames: an id it makes up does not take the window from the
// document at the committed address.
TEST_F(WebView2Run, TheDocumentBeingLeftCannotClaimTheWindowAfterTheCommit) {
  const auto greet = [](int id, const std::string& step = "post") {
    return step + " {\"cmd\":\"greet\",\"callback\":" + std::to_string(id) +
           ",\"error\":" + std::to_string(id + 1) + ",\"name\":\"page\"}";
  };
  const long status = run({
      std::string("load ") + kServiceUrl + "next",
      "claim-previous",
      greet(21, "post-claimer"),
      "shown",
      greet(31),
      "sleep 300",
      "page-close",
  });
  ASSERT_EQ(status, 0) << error_output_;
  EXPECT_EQ(scripts_with("window[\"_31\"](\"Hello, page! "), 1u);
  EXPECT_EQ(scripts_with("_21"), 0u);
  EXPECT_EQ(scripts_with("_22"), 0u);
}

TEST_F(WebView2Run, TheCloseBoxClosesTheWindowUnlessThePageListensForItsCloseRequests) {
  const std::string listen =
      R"(post {"cmd":"qelvo","callback":11,"error":12,"__qelvoModule":"Event","message":)"
      R"({"cmd":"listen","event":"qelvo://close-requested","windowLabel":"main","handler":99}})";
  const struct {
    const char* name;
    std::vector<std::string> page;
    size_t close_requests_heard;
  } cases[] = {
      {"no page listening", {"close-box"}, 0},
      {"a page listening",
       {listen, "wait window[\"_11\"]", "close-box", "wait event: \"qelvo://close-requested\"",
        "sleep 300",
        // Still open and answering; then the page closes it itself.
        R"(post {"cmd":"greet","callback":31,"error":32,"name":"still here"})",
        "wait window[\"_31\"]", "page-close"},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(run(c.page), 0) << error_output_;
    EXPECT_TRUE(calls_to("close-box not found").empty());
    EXPECT_EQ(scripts_with("event: \"qelvo://close-requested\""), c.close_requests_heard);
    EXPECT_EQ(calls_to("Close").size(), 1u);
  }
}

TEST_F(WebView2Run, AWindowClosedWhileTheWebViewIsMadeClosesOnceItIsReady) {
  ASSERT_EQ(run({"early close-window"}), 0) << error_output_;
  EXPECT_TRUE(in_order(calls(), {"CreateCoreWebView2Controller", "Navigate", "Close"}));
}

// A process of the runtime that fails brings the page back: the same web view
// reloads it, or a new one is made for the window when the browser process
// went with the web view; other processes are the runtime's own business.
// The third loss within a minute gives the program's own page instead.
TEST_F(WebView2Run, AFailedProcessBringsThePageBackUntilItFailsTooOften) {
  const std::vector<std::string> greet_back = {
      R"(post {"cmd":"greet","callback":11,"error":12,"name":"back"})",
      "wait window[\"_11\"]",
      "page-close",
  };
  const auto page = [&](std::vector<std::string> steps) {
    steps.insert(steps.end(), greet_back.begin(), greet_back.end());
    return steps;
  };
  const std::string environment = "CreateWebViewEnvironmentWithOptionsInternal ";
  const struct {
    const char* name;
    std::vector<std::string> page;
    std::vector<std::string> then;  // the calls that follow, in order
    size_t reloads, environments, closes;
    bool stopped_page;
  } cases[] = {
      {"render process exited",
       page({"process-failed 1"}),
       {"step process-failed 1", "Reload", "ContentLoading", "step wait window"},
       1,
       1,
       1,
       false},
      {"render process unresponsive",
       page({"process-failed 2"}),
       {"step process-failed 2", "Reload", "ContentLoading", "step wait window"},
       1,
       1,
       1,
       false},
      {"browser process exited",
       page({"process-failed 0", "wait-call Navigate"}),
       {"step process-failed 0", "Close", environment, "CreateCoreWebView2Controller",
        "add_WindowCloseRequested", "AddScriptToExecuteOnDocumentCreated ",
        "add_WebMessageReceived", "add_ProcessFailed", std::string("Navigate ") + kServiceUrl,
        "add_GotFocus", "ContentLoading", "step wait window"},
       0,
       2,
       2,
       false},
      // The runtime may report it more than once before the window gets to it.
      {"browser process exited, reported twice",
       page({"process-failed 0", "process-failed 0", "wait-call Navigate"}),
       {"step process-failed 0", "step process-failed 0", "Close", environment,
        std::string("Navigate ") + kServiceUrl, "step wait window"},
       0,
       2,
       2,
       false},
      {"GPU process exited",
       page({"process-failed 6"}),
       {"step process-failed 6", "step post", "step wait window"},
       0,
       1,
       1,
       false},
      {"three render process exits in a row",
       {"process-failed 1", "process-failed 1", "process-failed 1", "close-window"},
       {"step process-failed 1", "Reload", "step process-failed 1", "Reload",
        "step process-failed 1", "NavigateToString ", "step close-window", "Close"},
       2,
       1,
       1,
       true},
      // Renderers that die whatever they show: the stopped page stays, and
      // its Reload (a navigation to the service) starts the count afresh.
      {"six render process exits, then the stopped page's Reload",
       page({"process-failed 1", "process-failed 1", "process-failed 1", "process-failed 1",
             "process-failed 1", "process-failed 1", std::string("navigate ") + kServiceUrl,
             std::string("commit ") + kServiceUrl, "process-failed 1", "wait-call Reload"}),
       {"step process-failed 1", "Reload", "step process-failed 1", "Reload",
        "step process-failed 1", "NavigateToString ", "step process-failed 1",
        "step process-failed 1", "step process-failed 1", "step navigate", "step commit",
        "step process-failed 1", "Reload", "step wait window"},
       3,
       1,
       1,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(run(c.page), 0) << error_output_;
    const auto log = calls();
    EXPECT_TRUE(in_order(log, c.then));
    EXPECT_EQ(calls_to("Reload").size(), c.reloads);
    EXPECT_EQ(calls_to("Close").size(), c.closes);
    const auto environments = calls_to(environment);
    ASSERT_EQ(environments.size(), c.environments);
    // The same data folder and options every time.
    EXPECT_EQ(environments.front(), environments.back());

    // A web view made again gets the same scripts, the window's label in them.
    std::vector<std::string> scripts;
    for (const auto& line : calls_to("AddScriptToExecuteOnDocumentCreated ")) {
      if (line != "AddScriptToExecuteOnDocumentCreated completed") scripts.push_back(line);
    }
    ASSERT_EQ(scripts.size() % c.environments, 0u);
    const size_t each = scripts.size() / c.environments;
    ASSERT_GE(each, 4u);
    EXPECT_TRUE(std::equal(scripts.begin(), scripts.begin() + each, scripts.end() - each));

    const auto stopped = calls_to("NavigateToString ");
    ASSERT_EQ(stopped.size(), c.stopped_page ? 1u : 0u);
    if (c.stopped_page) {
      EXPECT_NE(stopped[0].find("The page stopped working"), std::string::npos);
      EXPECT_NE(stopped[0].find(std::string("href=\"") + kServiceUrl + "\""), std::string::npos);
    } else {
      EXPECT_EQ(scripts_with("window[\"_11\"](\"Hello, back! "), 1u);
    }
  }
}

// A new environment on the same data folder comes once the old browser
// process has gone: after BrowserProcessExited, whichever of the runtime's
// two reports of a crash comes first, or after the wait if it never comes.
TEST_F(WebView2Run, AFailedBrowserIsMadeAgainOnceItsProcessHasGone) {
  const std::string environment = "CreateWebViewEnvironmentWithOptionsInternal ";
  const struct {
    const char* name;
    std::vector<std::string> crash;
    // The last step before the new environment: nothing is made earlier.
    const char* made_after;
  } cases[] = {
      {"ProcessFailed, then BrowserProcessExited",
       {"process-failed 0", "sleep 1000", "browser-exited 1"},
       "step browser-exited 1"},
      {"BrowserProcessExited, then ProcessFailed",
       {"browser-exited 1", "process-failed 0"},
       "step process-failed 0"},
      {"ProcessFailed alone: the wait runs out",
       {"process-failed 0", "sleep 3000", "sleep 0"},
       "step sleep 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> page;
    for (int crash = 0; crash < 2; ++crash) {
      page.insert(page.end(), c.crash.begin(), c.crash.end());
      page.push_back("wait-call Navigate");
    }
    page.insert(page.end(), {R"(post {"cmd":"greet","callback":11,"error":12,"name":"back"})",
                             "wait window[\"_11\"]", "page-close"});
    ASSERT_EQ(run(page), 0) << error_output_;
    const auto log = calls();

    // One new environment for each crash, each after the old browser's end.
    std::vector<std::string> made;
    std::string last_step;
    for (size_t i = 0; i < log.size(); ++i) {
      if (starts_with(log[i], "step ")) last_step = log[i];
      if (starts_with(log[i], environment)) made.push_back(last_step);
    }
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[1], c.made_after);
    EXPECT_EQ(made[2], c.made_after);

    // The same data folder and options, the scripts again, and the bridge
    // answers in the last web view.
    const auto environments = calls_to(environment);
    EXPECT_EQ(environments.front(), environments.back());
    EXPECT_EQ(calls_to("add_BrowserProcessExited").size(), 3u);
    const size_t scripts = calls_to("AddScriptToExecuteOnDocumentCreated completed").size();
    EXPECT_EQ(scripts % 3, 0u);
    EXPECT_GE(scripts / 3, 4u);
    EXPECT_EQ(scripts_with("window[\"_11\"](\"Hello, back! "), 1u);
    EXPECT_TRUE(calls_to("NavigateToString ").empty());
  }
}

// A document of another site in the window gets a strip of the program's
// own above the web view, naming its origin; the web view's bounds give it
// room, and it goes with the next document of the service or the program's
// own page. Its button brings the service back.
TEST_F(WebView2Run, AnotherSitesDocumentGetsTheOriginStripAboveTheWebView) {
  struct Strip {
    bool shown;
    RECT place;
    std::string rest;  // its text, the warning and the button
  };
  const auto parse_strip = [](const std::string& line) {
    Strip strip{};
    int shown = 0;
    std::istringstream in(line.substr(6));
    in >> shown >> strip.place.left >> strip.place.top >> strip.place.right >> strip.place.bottom;
    std::getline(in, strip.rest);
    strip.shown = shown != 0;
    if (!strip.rest.empty()) strip.rest.erase(0, 1);
    return strip;
  };
  const auto parse_bounds = [](const std::string& line) {
    RECT bounds{};
    std::istringstream(line.substr(11)) >> bounds.left >> bounds.top >> bounds.right >>
        bounds.bottom;
    return bounds;
  };
  const std::string service = kServiceUrl;
  const std::string button = " button=\"Back to QelvoChat\"";
  const struct {
    const char* name;
    std::vector<std::string> steps;   // each ends with "strip"
    std::vector<std::string> strips;  // "" for none, else what it says
    bool bridge_answers;              // at the end: the service, not the stopped page
  } cases[] = {
      {"another site, a resize, another, then the button",
       {"strip", "commit http://elsewhere.test:8080/sign-in", "strip", "resize 700 500", "strip",
        "commit https://xn--qelv-4qa.test/", "strip", "strip-back", "wait-call Navigate " + service,
        "commit " + service, "strip"},
       {"none", "\"http://elsewhere.test:8080\" warning=1" + button,
        "\"http://elsewhere.test:8080\" warning=1" + button,
        "\"https://xn--qelv-4qa.test\" warning=0" + button, ""},
       true},
      {"another site, then the stopped page",
       {"commit https://elsewhere.test/", "strip", "process-failed 1", "process-failed 1",
        "process-failed 1", "wait-call NavigateToString", "strip"},
       {"\"https://elsewhere.test\" warning=0" + button, ""},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> page = c.steps;
    page.insert(page.end(), {R"(post {"cmd":"greet","callback":11,"error":12,"name":"back"})",
                             "sleep 300", "close-window"});
    ASSERT_EQ(run(page), 0) << error_output_;
    const auto log = calls();

    // Each look at the strip, beside the web view's bounds at that moment.
    std::vector<std::string> said;
    std::optional<RECT> bounds;
    for (const auto& line : log) {
      if (starts_with(line, "put_Bounds ")) bounds = parse_bounds(line);
      if (!starts_with(line, "strip ")) continue;
      ASSERT_TRUE(bounds) << line;
      if (line == "strip none") {
        said.push_back("none");
        EXPECT_EQ(bounds->top, 0) << line;
        continue;
      }
      const Strip strip = parse_strip(line);
      said.push_back(strip.shown ? strip.rest : "");
      if (strip.shown) {
        // Across the top of the client area, and the web view below it.
        EXPECT_EQ(strip.place.left, 0) << line;
        EXPECT_EQ(strip.place.top, 0) << line;
        EXPECT_GT(strip.place.bottom, 16) << line;
        EXPECT_EQ(strip.place.right, bounds->right) << line;
        EXPECT_EQ(bounds->top, strip.place.bottom) << line;
      } else {
        EXPECT_EQ(bounds->top, 0) << line;
      }
    }
    EXPECT_EQ(said, c.strips);
    EXPECT_EQ(scripts_with("window[\"_11\"](\"Hello, back! "), c.bridge_answers ? 1u : 0u);
  }
}

// The stopped page is in the user's interface language, the one the web view
// is given. CTest runs this case a second time under a Chinese one, named in
// QELVO_TEST_UI_LANGUAGE, so that a language Wine did not take fails here
// rather than passing in English.
TEST_F(WebView2Run, TheStoppedPageIsInTheUsersInterfaceLanguage) {
  wchar_t language[32] = {};
  LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), language, 32,
                   LOCALE_ALLOW_NEUTRAL_NAMES);
  const char* wanted = std::getenv("QELVO_TEST_UI_LANGUAGE");
  if (wanted) {
    ASSERT_EQ(utf8(language), wanted);
  }
  const bool chinese = utf8(language) == "zh-CN";

  ASSERT_EQ(run({"process-failed 1", "process-failed 1", "process-failed 1", "close-window"}), 0)
      << error_output_;
  const auto stopped = calls_to("NavigateToString ");
  ASSERT_EQ(stopped.size(), 1u);
  const std::vector<std::string> expected =
      chinese ? std::vector<std::string>{"<html lang=\"zh-CN\">", "<h1>页面已停止运行</h1>",
                                         "\">重新加载</a>"}
              : std::vector<std::string>{"<html lang=\"en\">", "<h1>The page stopped working</h1>",
                                         "\">Reload</a>"};
  for (const auto& text : expected) {
    EXPECT_NE(stopped[0].find(text), std::string::npos) << text << " in " << stopped[0];
  }
}

TEST_F(WebView2Run, RuntimeFailuresEndTheStartWith101AndOneReport) {
  const struct {
    const char* failure;
    const char* cause;
  } cases[] = {
      {"runtime", "failed to create webview: no WebView2 runtime was found: "},
      {"environment", "failed to create webview: "},
      {"controller", "failed to create webview: "},
      {"script", "failed to create webview: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failure);
    expect_failed_start(std::string("fail ") + c.failure, c.cause);
    EXPECT_TRUE(calls_to("Navigate").empty());
  }
  // A failed registration stops at the first script.
  EXPECT_EQ(calls_to("AddScriptToExecuteOnDocumentCreated completed").size(), 1u);
}

TEST_F(WebView2Run, EveryCreationStepThatFailsEndsTheStartWithItsCause) {
  const struct {
    const char* failure;
    const char* cause;
  } cases[] = {
      {"fail-call add_WindowCloseRequested", "the page-close handler could not be registered"},
      {"fail-call get_Settings", "the web view's settings could not be read"},
      {"fail-call put_IsStatusBarEnabled", "the status bar could not be turned off"},
      {"fail-call put_AreDefaultContextMenusEnabled", "the context menus could not be turned on"},
      {"fail-call put_IsZoomControlEnabled", "zoom could not be turned off"},
      {"fail-call put_AreDevToolsEnabled", "the developer tools could not be turned off"},
      {"fail-call put_IsPinchZoomEnabled", "pinch zoom could not be turned off"},
      {"fail settings5", "pinch zoom could not be turned off"},
      {"fail-call put_Bounds", "the web view's bounds could not be set"},
      {"fail-call add_WebMessageReceived", "the message handler could not be registered"},
      {"fail-call add_ContentLoading", "the content-loading handler could not be registered"},
      {"fail-call add_ProcessFailed", "the process-failure handler could not be registered"},
      {"fail-call add_NavigationStarting", "the navigation handler could not be registered"},
      {"fail-call AddWebResourceRequestedFilter", "the local-content filter could not be added"},
      {"fail-call add_WebResourceRequested", "the local-content handler could not be registered"},
      {"fail-call put_IsVisible", "the web view could not be shown"},
      {"fail-call MoveFocus", "the focus could not be moved into the web view"},
      {"fail-call add_GotFocus", "the focus handler could not be registered"},
      {"fail-call add_LostFocus", "the focus handler could not be registered"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failure);
    expect_failed_start(c.failure, std::string("failed to create webview: ") + c.cause);
  }
}

}  // namespace
}  // namespace qelvo::win32_test
