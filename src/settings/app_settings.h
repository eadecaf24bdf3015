// The compiled-in settings, built once at start and shared read-only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shell/content_source.h"
#include "shell/rgba_icon.h"
#include "shell/shell_settings.h"
#include "shell/window_entry.h"
#include "support/regex/regex.h"
#include "support/semver/semver.h"

namespace qelvo {

struct AppInfo {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
};

// Opening addresses outside the program.
struct OpenScope {
  std::optional<Regex> open_pattern;
  std::vector<std::string> commands;  // named command scopes; none in this program
};

struct PackageConfig {
  std::optional<std::string> product_name;
  std::optional<std::string> version;
};

struct BuildConfig {
  shell::ContentSource dev_url;
  shell::ContentSource content_url;
  bool inject_global_api = false;
};

using FixedRuntime = shell::FixedRuntime;
enum class RuntimeInstaller { kDownloadBootstrapper, kEmbedBootstrapper, kOfflineInstaller, kSkip };
using WebViewRuntime = std::variant<RuntimeInstaller, FixedRuntime>;

struct BundleConfig {
  std::string identifier;
  std::vector<std::string> icons;
  WebViewRuntime webview_runtime = RuntimeInstaller::kDownloadBootstrapper;
};

// A grant that lets pages of another origin use the bridge.
struct RemoteAccessGrant {
  std::string domain;
  std::optional<std::string> scheme;
  std::vector<std::string> windows;
  std::vector<std::string> plugins;
  bool enable_platform_apis = false;
};

using CspPolicy = std::variant<std::string, std::map<std::string, std::vector<std::string>>>;
using KeepAssetCsp = std::variant<bool, std::vector<std::string>>;

struct SecurityConfig {
  std::optional<CspPolicy> content_security_policy;
  std::optional<CspPolicy> dev_content_security_policy;
  KeepAssetCsp keep_asset_csp = false;
  std::vector<RemoteAccessGrant> remote_ipc_access;
  bool freeze_object_prototype = false;
  bool local_content_over_http = false;
};

// File access patterns: a plain allow-list, or allow and deny lists with a
// rule for dot files.
using FileScopePatterns = shell::FileScopePatterns;
using FileScopeRules = shell::FileScopeRules;
using FileScopeConfig = shell::FileScopeConfig;

struct AllowlistConfig {
  FileScopeConfig file_scope = FileScopePatterns{};
};

enum class BridgePattern { kBrownfield };

struct ShellConfig {
  PackageConfig package;
  BuildConfig build;
  std::vector<shell::WindowEntry> windows;
  BundleConfig bundle;
  SecurityConfig security;
  AllowlistConfig allowlist;
  BridgePattern pattern = BridgePattern::kBrownfield;
};

// Page content embedded in the executable: none in this program.
struct EmbeddedAsset {
  std::string path;
  std::vector<uint8_t> content;
  std::vector<std::string> csp_hashes;
};

struct AppSettings {
  ShellConfig config;
  std::vector<EmbeddedAsset> assets;
  AppInfo app_info;
  std::optional<shell::RgbaIcon> default_window_icon;
  std::optional<std::vector<uint8_t>> app_icon;
  std::optional<shell::RgbaIcon> tray_icon;
  OpenScope open_scope;

  // The content source this build reads (a release build: content_url).
  const shell::ContentSource& content_source() const { return config.build.content_url; }
};

using SharedSettings = std::shared_ptr<const AppSettings>;

// Builds the settings from the compiled-in constants and the address of the
// service's web application (fixed when the program is built; each program
// copy passes its own). Fails only when a text does not parse, with the
// parser's description.
Result<SharedSettings, std::string> build_app_settings(std::string_view service_url);

// What the shell reads of `settings`: the window entries, the content source
// this build reads, the file scope, the runtime and the data folder's
// identifier. The default window icon stays where it is: the shell's pointer
// keeps `settings` alive.
shell::ShellSettings shell_settings_from(const SharedSettings& settings);

}  // namespace qelvo
