/*
 * Checks how the settings are built from one service address and how the part the shell needs is
 * taken out of them. A fixture builds a new settings object for each of its tests, which read the
 * fixed values from it. Other tests call the builder with their own addresses, good and bad, or
 * fill a settings object by hand. The conversion to shell settings takes shared ownership, and the
 * icon must outlive the caller's own reference.
 */
#include "settings/app_settings.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "icons/window_icon.h"
#include "support/unicode/unicode.h"

namespace qelvo {
namespace {

class AppSettingsTest : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so the tests can dereference
  // settings_ without checking it first.
  void SetUp() override {
    auto built = build_app_settings("https://chat.qelvo.com/");
    ASSERT_TRUE(built) << built.error();
    settings_ = std::move(built).value();
  }
  SharedSettings settings_;
};

TEST_F(AppSettingsTest, AppInfoAndPackageTextsComeFromOneSource) {
  const AppInfo& info = settings_->app_info;
  EXPECT_EQ(info.name, "QelvoChat Win7");
  EXPECT_EQ(to_string(info.version), "1.0.1");
  EXPECT_EQ(info.version.major, 1u);
  EXPECT_EQ(info.version.minor, 0u);
  EXPECT_EQ(info.version.patch, 1u);
  EXPECT_TRUE(info.version.pre_release.empty());
  EXPECT_TRUE(info.version.build.empty());
  EXPECT_EQ(info.authors, "you");
  EXPECT_EQ(info.description, "QELVO人工智能聊天绘画机器人 - 终身学习者的超级生产力工具！");
  // Counts bytes, then characters: 8 ASCII characters and 25 that take three UTF-8 bytes each give
  // 8 + 75 = 83 bytes and 8 + 25 = 33 code points. A source file read in the wrong encoding would
  // change these numbers.
  EXPECT_EQ(info.description.size(), 83u);
  EXPECT_EQ(unicode::utf8_to_utf32(info.description).size(), 33u);
  // Compared with the app info and not with literals, so the package texts and the app info cannot
  // drift apart unnoticed.
  EXPECT_EQ(settings_->config.package.product_name, info.name);
  EXPECT_EQ(settings_->config.package.version, to_string(info.version));
}

TEST_F(AppSettingsTest, BothContentSourcesAreTheServiceUrl) {
  const auto& build = settings_->config.build;
  // The fatal check comes first because std::get throws when the variant holds another
  // alternative.
  ASSERT_TRUE(std::holds_alternative<url::Url>(build.content_url));
  EXPECT_EQ(std::get<url::Url>(build.content_url).href(), "https://chat.qelvo.com/");
  ASSERT_TRUE(std::holds_alternative<url::Url>(build.dev_url));
  EXPECT_EQ(std::get<url::Url>(build.dev_url).href(), "https://chat.qelvo.com/");
  EXPECT_FALSE(build.inject_global_api);
}

// Uses an address other than the fixture's, so a builder that ignored its argument and filled in a
// constant would fail here.
TEST(BuildAppSettings, EachProgramCopyShowsTheAddressItIsBuiltWith) {
  auto loopback = build_app_settings("http://127.0.0.1:8080/");
  ASSERT_TRUE(loopback) << loopback.error();
  const auto& build = (*loopback)->config.build;
  ASSERT_TRUE(std::holds_alternative<url::Url>(build.content_url));
  EXPECT_EQ(std::get<url::Url>(build.content_url).href(), "http://127.0.0.1:8080/");
  ASSERT_TRUE(std::holds_alternative<url::Url>(build.dev_url));
  EXPECT_EQ(std::get<url::Url>(build.dev_url).href(), "http://127.0.0.1:8080/");
}

TEST(BuildAppSettings, AnAddressThatDoesNotParseNamesTheParserError) {
  // Three ways to fail: no text at all, a host without a scheme, and a space inside the host.
  for (const char* address : {"", "chat.qelvo.com", "https://exa mple.com/"}) {
    SCOPED_TRACE(address);
    const auto built = build_app_settings(address);
    ASSERT_FALSE(built);
    // The reason is taken from the parser at run time, so this pins the wrapping text and the
    // quoted address while the parser's own wording may change.
    EXPECT_EQ(built.error(), "the service URL `" + std::string(address) + "` does not parse: " +
                                 std::string(url::parse(address).error().text()));
  }
}

TEST_F(AppSettingsTest, TheOneWindowEntryIsMain) {
  // Fatal, since front() on an empty list is undefined.
  ASSERT_EQ(settings_->config.windows.size(), 1u);
  const shell::WindowEntry& entry = settings_->config.windows.front();
  EXPECT_EQ(entry.label, "main");
  ASSERT_TRUE(std::holds_alternative<shell::RelativePath>(entry.url));
  EXPECT_EQ(std::get<shell::RelativePath>(entry.url).path, "index.html");
  EXPECT_EQ(entry.title, "QelvoChat");
  EXPECT_EQ(entry.width, 1280.0);
  EXPECT_EQ(entry.height, 800.0);
  // Joined with ||, so a single position or size limit that is set fails the check. The flags
  // below that must be on are joined with && for the same effect.
  EXPECT_FALSE(entry.x || entry.y || entry.min_width || entry.min_height || entry.max_width ||
               entry.max_height);
  EXPECT_TRUE(entry.resizable && entry.minimizable && entry.maximizable && entry.closable &&
              entry.visible && entry.decorations && entry.file_drop_enabled);
  EXPECT_FALSE(entry.center || entry.fullscreen || entry.maximized || entry.transparent ||
               entry.always_on_top || entry.content_protected || entry.skip_taskbar);
  EXPECT_FALSE(entry.theme || entry.user_agent || entry.additional_browser_args);
}

TEST_F(AppSettingsTest, BundleSecurityAndAllowlistGroups) {
  const ShellConfig& config = settings_->config;
  EXPECT_EQ(config.bundle.identifier, "com.ai-qelvo-chat.dev");
  EXPECT_EQ(config.bundle.icons, std::vector<std::string>{"icons/QelvoChat.ico"});
  EXPECT_FALSE(std::holds_alternative<FixedRuntime>(config.bundle.webview_runtime));
  EXPECT_FALSE(config.security.content_security_policy);
  EXPECT_FALSE(config.security.dev_content_security_policy);
  EXPECT_EQ(config.security.keep_asset_csp, KeepAssetCsp(false));
  EXPECT_TRUE(config.security.remote_ipc_access.empty());
  EXPECT_FALSE(config.security.freeze_object_prototype);
  EXPECT_FALSE(config.security.local_content_over_http);
  // The scope is held as a plain pattern list, and that list is empty, so the settings themselves
  // open no path to the page.
  ASSERT_TRUE(std::holds_alternative<FileScopePatterns>(config.allowlist.file_scope));
  EXPECT_TRUE(std::get<FileScopePatterns>(config.allowlist.file_scope).allow.empty());
  EXPECT_EQ(config.pattern, BridgePattern::kBrownfield);
  EXPECT_TRUE(settings_->assets.empty());
  EXPECT_FALSE(settings_->app_icon);
  EXPECT_FALSE(settings_->tray_icon);
}

TEST_F(AppSettingsTest, OpenPatternIsCompiledOnce) {
  ASSERT_TRUE(settings_->open_scope.open_pattern);
  // After the scheme, `\w+` needs one character and the closing `.+` one more. So `mailto:a` does
  // not match, while `mailto:ab` does, because `\w+` gives back the `b`.
  EXPECT_EQ(settings_->open_scope.open_pattern->pattern(),
            R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)");
  EXPECT_TRUE(settings_->open_scope.commands.empty());
}

TEST_F(AppSettingsTest, DefaultWindowIconIsACopyOfTheEmbeddedPixels) {
  ASSERT_TRUE(settings_->default_window_icon);
  const shell::RgbaIcon& icon = *settings_->default_window_icon;
  EXPECT_EQ(icon.width, 500u);
  EXPECT_EQ(icon.height, 500u);
  // Four bytes for each pixel: 500 * 500 * 4 = 1,000,000.
  ASSERT_EQ(icon.rgba.size(), 1'000'000u);
  const auto embedded = icon::default_window_icon_rgba();
  // The form with both end iterators also compares lengths, so embedded data of another size gives
  // a failure and not a read past its end.
  EXPECT_TRUE(std::equal(icon.rgba.begin(), icon.rgba.end(), embedded.begin(), embedded.end()));
}

TEST_F(AppSettingsTest, TheShellSharesTheIconAndKeepsItAlive) {
  // The address is noted while the fixture still owns the settings. Finding the same address after
  // the reset shows that the pixels were shared and not copied.
  const shell::RgbaIcon* pixels = &*settings_->default_window_icon;
  shell::ShellSettings for_shell = shell_settings_from(settings_);
  // Drops the fixture's reference, so from here on only what for_shell holds can keep the icon
  // alive.
  settings_.reset();
  ASSERT_EQ(for_shell.default_window_icon.get(), pixels);
  EXPECT_EQ(for_shell.default_window_icon->rgba.size(), 1'000'000u);
}

// Every field the shell reads, each set apart from its default so that one
// taken from the wrong place shows.
TEST(ShellSettingsFrom, CarriesWhatTheShellReads) {
  AppSettings settings;
  ShellConfig& config = settings.config;
  // Differs from the content address below, so a conversion that took the development address
  // would show up in the href check.
  config.build.dev_url = *url::parse("https://dev.qelvo.test/");
  config.build.content_url = *url::parse("https://chat.qelvo.test/app/");
  config.windows.resize(2);
  config.windows[0].label = "main";
  config.windows[1].label = "second";
  config.windows[1].title = "Second";
  config.bundle.identifier = "com.example.other";
  config.bundle.webview_runtime = FixedRuntime{"runtime/fixed"};
  config.security.local_content_over_http = true;
  config.allowlist.file_scope = FileScopeRules{{"/srv/a"}, {"/srv/a/b"}, true};

  // make_shared copies the settings, so the local object stays free to be changed for the second
  // conversion further down.
  const auto for_shell = shell_settings_from(std::make_shared<const AppSettings>(settings));
  ASSERT_EQ(for_shell.windows.size(), 2u);
  EXPECT_EQ(for_shell.windows[0].label, "main");
  EXPECT_EQ(for_shell.windows[1].label, "second");
  EXPECT_EQ(for_shell.windows[1].title, "Second");
  ASSERT_TRUE(std::holds_alternative<url::Url>(for_shell.content_source));
  EXPECT_EQ(std::get<url::Url>(for_shell.content_source).href(), "https://chat.qelvo.test/app/");
  EXPECT_TRUE(for_shell.local_content_over_http);
  EXPECT_EQ(for_shell.identifier, "com.example.other");
  ASSERT_TRUE(for_shell.fixed_runtime);
  EXPECT_EQ(for_shell.fixed_runtime->path, "runtime/fixed");
  ASSERT_TRUE(std::holds_alternative<FileScopeRules>(for_shell.file_scope));
  const auto& rules = std::get<FileScopeRules>(for_shell.file_scope);
  EXPECT_EQ(rules.allow, std::vector<std::string>{"/srv/a"});
  EXPECT_EQ(rules.deny, std::vector<std::string>{"/srv/a/b"});
  EXPECT_TRUE(rules.require_literal_leading_dot);
  // No icon was set by hand, and the conversion has to pass that on as an empty pointer.
  EXPECT_FALSE(for_shell.default_window_icon);

  // An installer mode leaves the runtime to the web view.
  settings.config.bundle.webview_runtime = RuntimeInstaller::kOfflineInstaller;
  EXPECT_FALSE(shell_settings_from(std::make_shared<const AppSettings>(settings)).fixed_runtime);
}

}  // namespace
}  // namespace qelvo
