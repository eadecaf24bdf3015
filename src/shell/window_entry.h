// The settings of one window, in logical pixels.
#pragma once

#include <optional>
#include <string>
#include <variant>

namespace qelvo::shell {

enum class Theme { kLight, kDark };

inline const char* theme_name(Theme theme) {
  return theme == Theme::kDark ? "dark" : "light";
}

// A window address: an absolute URL text, or a path relative to the content
// source.
struct AbsoluteUrl {
  std::string text;
};
struct RelativePath {
  std::string path;
};
using WindowUrl = std::variant<AbsoluteUrl, RelativePath>;

struct WindowEntry {
  std::string label = "main";
  WindowUrl url = RelativePath{"index.html"};
  std::string title;
  double width = 800.0;
  double height = 600.0;
  std::optional<double> x, y;
  std::optional<double> min_width, min_height;
  std::optional<double> max_width, max_height;
  bool center = false;
  bool resizable = true;
  bool minimizable = true;
  bool maximizable = true;
  bool closable = true;
  bool fullscreen = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool transparent = false;
  bool always_on_top = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  std::optional<Theme> theme;
  bool file_drop_enabled = true;
  std::optional<std::string> user_agent;
  // Browser command-line arguments for the Windows runtime; the Linux engine
  // has no such switch and ignores it.
  std::optional<std::string> additional_browser_args;
};

}  // namespace qelvo::shell
