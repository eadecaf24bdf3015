#include "settings/app_settings.h"

#include <algorithm>

#include "icons/window_icon.h"
#include "settings/app_identity.h"
#include "support/url/url.h"

namespace qelvo {

namespace {

// Web, mail and telephone addresses with at least one word character and one
// more character after the scheme.
constexpr const char* kOpenPattern = R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";

shell::WindowEntry main_window_entry() {
  shell::WindowEntry entry;
  entry.label = "main";
  // Not a file to load: window_address returns the base address for exactly this text, so the main
  // window opens the service URL.
  entry.url = shell::RelativePath{"index.html"};
  entry.title = identity::kWindowTitle;
  entry.width = 1280.0;
  entry.height = 800.0;
  return entry;
}

shell::RgbaIcon default_window_icon() {
  const auto pixels = icon::default_window_icon_rgba();
  shell::RgbaIcon copy{std::vector<uint8_t>(pixels.begin(), pixels.end()), icon::kWindowIconWidth,
                       icon::kWindowIconHeight};
  // The copy is the one the program keeps; the megabyte just read to make it
  // need not stay resident beside it.
  icon::give_back_default_window_icon_pages();
  return copy;
}

}  // namespace

Result<SharedSettings, std::string> build_app_settings(std::string_view service_url) {
  auto content_url = url::parse(service_url);
  if (!content_url) {
    return fail("the service URL `" + std::string(service_url) +
                "` does not parse: " + std::string(content_url.error().text()));
  }
  auto version = parse_semver(identity::kVersion);
  if (!version) return fail("the version does not parse: " + version.error().message);
  auto open_pattern = Regex::compile(kOpenPattern);
  if (!open_pattern)
    return fail("the open pattern does not compile: " + open_pattern.error().message);

  auto settings = std::make_shared<AppSettings>();
  ShellConfig& config = settings->config;
  config.package = {identity::kProductName, identity::kVersion};
  // Both sources get the same address, but content_source() reads only content_url.
  config.build.dev_url = *content_url;
  config.build.content_url = *content_url;
  config.build.inject_global_api = false;
  config.windows = {main_window_entry()};
  config.bundle.identifier = identity::kIdentifier;
  config.bundle.icons = {"icons/QelvoChat.ico"};
  config.bundle.webview_runtime = RuntimeInstaller::kDownloadBootstrapper;
  config.security = SecurityConfig{};
  config.allowlist.file_scope = FileScopePatterns{};

  settings->app_info = {identity::kProductName, std::move(version).value(), identity::kAuthors,
                        identity::kDescription};
  settings->default_window_icon = default_window_icon();
  settings->open_scope.open_pattern = std::move(open_pattern).value();
  // From here on holders see const settings; changing them means working on a copy.
  return SharedSettings(std::move(settings));
}

shell::ShellSettings shell_settings_from(const SharedSettings& settings) {
  const ShellConfig& config = settings->config;
  shell::ShellSettings for_shell;
  for_shell.windows = config.windows;
  for_shell.content_source = settings->content_source();
  for_shell.local_content_over_http = config.security.local_content_over_http;
  for_shell.identifier = config.bundle.identifier;
  for_shell.file_scope = config.allowlist.file_scope;
  // get_if gives null when the variant holds an installer choice, as build_app_settings sets it,
  // and fixed_runtime then keeps its default.
  if (const auto* fixed = std::get_if<FixedRuntime>(&config.bundle.webview_runtime)) {
    for_shell.fixed_runtime = *fixed;
  }
  if (settings->default_window_icon) {
    // This shared_ptr form points at the icon but counts as an owner of the whole settings object,
    // so no pixels are copied.
    for_shell.default_window_icon =
        std::shared_ptr<const shell::RgbaIcon>(settings, &*settings->default_window_icon);
  }
  return for_shell;
}

}  // namespace qelvo
