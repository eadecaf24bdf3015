/*
 * Sends raw page messages through a PageBridge and checks where each one ends up: the application
 * command handler, the module handler, the page load listeners, or a refusal. The fixture sets up
 * a fake program first, then each test opens a window at some address and builds the bridge with
 * the grants it needs. Answers are read back as the scripts the fake page was given, while module
 * calls and page loads are collected in vectors by the fixture's own handlers. The last test
 * covers addresses handed to the system instead of shown.
 */
#include "bridge/page_bridge.h"

#include <gtest/gtest.h>

#include "bridge/app_command.h"
#include "bridge/names.h"
#include "bridge_fixture.h"
#include "settings/app_settings.h"

namespace qelvo::bridge {
namespace {

class PageBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto settings = build_app_settings("https://chat.qelvo.com/");
    ASSERT_TRUE(settings);
    program_ = std::make_unique<testing::FakeProgram>(std::move(settings).value());
  }

  // A bridge with the given grants, recording what reaches the handlers.
  PageBridge& bridge(std::vector<RemoteAccessGrant> grants = {}) {
    // Each call replaces the previous bridge, so a test that sends several messages keeps the
    // returned reference instead of calling bridge() again. SetUp must have made program_ by then.
    bridge_ = std::make_unique<PageBridge>(*program_, std::move(grants));
    bridge_->set_app_command_handler(handle_app_command);
    bridge_->set_module_handler([this](const std::string& module, json::Value payload,
                                       const std::shared_ptr<shell::Window>&, ReplyHandle reply) {
      modules_seen_.push_back(module + " " + json::to_string(payload));
      // The module handler has to use the reply handle itself; nothing is returned to the bridge.
      reply.resolve(json::Value("module answer"));
    });
    bridge_->add_page_load_listener([this](shell::Window& window, const std::string& url) {
      loads_.push_back(window.label() + " " + url);
    });
    return *bridge_;
  }

  // Wraps the members in an object with fixed reply ids: a script for id 1 means the command was
  // resolved, one for id 2 that it was rejected. Empty members add no comma, so the text stays
  // valid JSON.
  std::string message(const std::string& members) {
    return "{" + members + (members.empty() ? "" : ",") + R"("callback":1,"error":2})";
  }

  // Declared before bridge_, which is built on it: members are destroyed in reverse order, so the
  // bridge goes first.
  std::unique_ptr<testing::FakeProgram> program_;
  std::unique_ptr<PageBridge> bridge_;
  std::vector<std::string> modules_seen_;
  std::vector<std::string> loads_;
};

TEST_F(PageBridgeTest, UnparsableTextGetsOnlyAConsoleError) {
  const auto window = program_->open("main", "https://chat.qelvo.com/");
  // This is well-formed JSON, but it has no `cmd` and no reply ids either, so the console is the
  // only place left to report to. Column 2 is the closing brace.
  bridge().handle_page_message(window, "{}");
  ASSERT_EQ(program_->page().scripts().size(), 1u);
  EXPECT_EQ(program_->page().scripts()[0],
            R"(console.error("JSON error: missing field `cmd` at line 1 column 2"))");
}

TEST_F(PageBridgeTest, LocalApplicationCommandIsAnswered) {
  const auto window = program_->open("main", "https://chat.qelvo.com/chat?id=3");
  bridge().handle_page_message(window, message(R"("cmd":"greet","name":"World")"));
  ASSERT_EQ(program_->page().scripts().size(), 1u);
  EXPECT_EQ(program_->page().scripts()[0],
            reply_script(1, json::Value("Hello, World! You've been greeted from C++!")));
}

TEST_F(PageBridgeTest, RemotePageIsRefusedButItsPageLoadNoticeIsAccepted) {
  const auto window = program_->open("main", "http://127.0.0.1:9999/page");
  auto& routed = bridge();
  routed.handle_page_message(window, message(R"("cmd":"greet","name":"World")"));
  // Module calls are refused with the same text as application commands when no grant covers the
  // page.
  routed.handle_page_message(
      window, message(std::string(R"("cmd":"qelvo",")") + kModuleField + R"(":"App")"));
  routed.handle_page_message(
      window, message(R"("cmd":"__initialized","url":"http://127.0.0.1:9999/page")"));
  const std::string refusal =
      std::string(
          "Scope not defined for window `main` and URL `http://127.0.0.1:9999/page`. See ") +
      kRemoteAccessDocsUrl + " and " + kScopeChangeDocsUrl;
  // Three messages but two scripts: the page load notice is accepted without an answer.
  ASSERT_EQ(program_->page().scripts().size(), 2u);
  EXPECT_EQ(program_->page().scripts()[0], reply_script(2, json::Value(refusal)));
  EXPECT_EQ(program_->page().scripts()[1], reply_script(2, json::Value(refusal)));
  EXPECT_TRUE(modules_seen_.empty());
  EXPECT_EQ(loads_, std::vector<std::string>{"main http://127.0.0.1:9999/page"});
}

TEST_F(PageBridgeTest, PageLoadNoticeWithoutUsableUrlIsDropped) {
  const auto window = program_->open("main", "https://chat.qelvo.com/");
  auto& routed = bridge();
  // A missing url and one that is a number are treated alike: the listeners are not called and,
  // although the message carries reply ids, no error is sent.
  routed.handle_page_message(window, message(R"("cmd":"__initialized")"));
  routed.handle_page_message(window, message(R"("cmd":"__initialized","url":5)"));
  EXPECT_TRUE(loads_.empty());
  EXPECT_TRUE(program_->page().scripts().empty());
}

TEST_F(PageBridgeTest, ModuleFieldRoutesToTheModulesWithoutItInThePayload) {
  const auto window = program_->open("main", "https://chat.qelvo.com/");
  bridge().handle_page_message(window, message(std::string(R"("cmd":"qelvo",")") + kModuleField +
                                               R"(":"App","message":{"cmd":"getAppName"})"));
  // Besides the module field, `cmd`, `callback` and `error` are gone from the payload too; only
  // `message` is left.
  EXPECT_EQ(modules_seen_, std::vector<std::string>{R"(App {"message":{"cmd":"getAppName"}})"});
}

TEST_F(PageBridgeTest, PluginCommandsAreNotFound) {
  const auto window = program_->open("main", "https://chat.qelvo.com/");
  auto& routed = bridge();
  // The plugin name ends at the bar, so `plugin:x|y` reports x. The second message has no bar and
  // repeats the prefix, and still reports fs.
  routed.handle_page_message(window, message(R"("cmd":"plugin:x|y")"));
  routed.handle_page_message(window, message(R"("cmd":"plugin:plugin:fs")"));
  ASSERT_EQ(program_->page().scripts().size(), 2u);
  EXPECT_EQ(program_->page().scripts()[0], reply_script(2, json::Value("plugin x not found")));
  EXPECT_EQ(program_->page().scripts()[1], reply_script(2, json::Value("plugin fs not found")));
}

TEST_F(PageBridgeTest, GrantedRemotePageIsHeldToItsGrant) {
  RemoteAccessGrant grant;
  grant.domain = "widgets.test";
  grant.windows = {"main"};
  grant.plugins = {"allowed"};
  // Closes the module commands to this page. Application commands are not affected, as the last
  // message shows.
  grant.enable_platform_apis = false;
  const auto window = program_->open("main", "https://widgets.test/");
  auto& routed = bridge({grant});
  routed.handle_page_message(
      window, message(std::string(R"("cmd":"qelvo",")") + kModuleField + R"(":"App")"));
  routed.handle_page_message(window, message(R"("cmd":"plugin:other|go")"));
  // A listed plugin passes the scope check and fails only at the lookup, hence a different text
  // from the one for `other`.
  routed.handle_page_message(window, message(R"("cmd":"plugin:allowed|go")"));
  routed.handle_page_message(window, message(R"("cmd":"greet","name":"W")"));
  ASSERT_EQ(program_->page().scripts().size(), 4u);
  EXPECT_EQ(program_->page().scripts()[0],
            reply_script(2, json::Value("Not allowed by the scope")));
  EXPECT_EQ(program_->page().scripts()[1],
            reply_script(2, json::Value("Not allowed by the scope")));
  EXPECT_EQ(program_->page().scripts()[2],
            reply_script(2, json::Value("plugin allowed not found")));
  EXPECT_EQ(program_->page().scripts()[3],
            reply_script(1, json::Value("Hello, W! You've been greeted from C++!")));
  EXPECT_TRUE(modules_seen_.empty());
}

// A mail link followed in the window reaches the system only from a page that
// could have asked Shell "open" for it itself.
TEST_F(PageBridgeTest, AnAddressTheWindowCannotShowGoesOutOnlyFromAPageThatMayUseTheServices) {
  // The same grant serves all cases, so only the shown document decides. It covers widgets.test in
  // this window, but with the platform APIs off, the switch that also refuses module commands.
  RemoteAccessGrant grant;
  grant.domain = "widgets.test";
  grant.windows = {"main"};
  grant.enable_platform_apis = false;
  struct Case {
    std::string document;
    bool handed_over;
  };
  const Case cases[] = {
      {"https://chat.qelvo.com/chat?id=3", true},
      {"http://127.0.0.1:9999/page", false},  // another site the window was led to
      {"https://widgets.test/", false},       // granted, but not the services
      {"", false},                            // nothing shown: set aside, or not yet
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    program_ = std::make_unique<testing::FakeProgram>(
        build_app_settings("https://chat.qelvo.com/").value());
    const auto window = program_->open("main", c.document);
    std::vector<std::string> handed;
    auto& routed = bridge({grant});
    routed.set_external_opener([&](std::string address) { handed.push_back(address); });
    routed.handle_external_navigation(window, "mailto:ab@qelvo.com");
    EXPECT_EQ(handed, c.handed_over ? std::vector<std::string>{"mailto:ab@qelvo.com"}
                                    : std::vector<std::string>{});
    // Nobody asked, so nobody is answered.
    EXPECT_TRUE(program_->page().scripts().empty());
  }
}

}  // namespace
}  // namespace qelvo::bridge
