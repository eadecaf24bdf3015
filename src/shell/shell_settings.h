// What the shell reads while it starts and makes its windows. The program
// fills it in from its own settings; the shell knows nothing else of them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "shell/content_source.h"
#include "shell/rgba_icon.h"
#include "shell/window_entry.h"

namespace qelvo::shell {

// File access patterns: a plain allow-list, or allow and deny lists with a
// rule for dot files.
struct FileScopePatterns {
  std::vector<std::string> allow;
};
struct FileScopeRules {
  std::vector<std::string> allow;
  std::vector<std::string> deny;
  bool require_literal_leading_dot = false;
};
using FileScopeConfig = std::variant<FileScopePatterns, FileScopeRules>;

// A web view runtime shipped with the program.
struct FixedRuntime {
  std::string path;  // relative to the executable's folder
};

struct ShellSettings {
  // Made in this order at start.
  std::vector<WindowEntry> windows;
  // Where the program's own pages come from: the base of relative window
  // addresses.
  ContentSource content_source;
  // The local-content origin's scheme: "http" when set, else "https".
  bool local_content_over_http = false;
  // The application identifier; it names the web view's data folder.
  std::string identifier;
  // What file access may touch before anything is dropped on a window.
  FileScopeConfig file_scope = FileScopePatterns{};
  // None: the web view finds its runtime the usual way.
  std::optional<FixedRuntime> fixed_runtime;
  // Shared with whoever owns the pixels, never copied. None: the platform's
  // default icon.
  std::shared_ptr<const RgbaIcon> default_window_icon;
};

}  // namespace qelvo::shell
