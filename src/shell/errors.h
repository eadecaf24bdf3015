// Failure kinds of the window layer and of the shell, each with its fixed text.
#pragma once

#include <string>
#include <variant>

namespace qelvo::shell {

enum class WindowErrorKind {
  kWebViewFailed,
  kWindowFailed,
  kBadLabel,
  kPostFailed,
  kNoAnswer,
  kBadIcon,
  kNoMonitor,
  kLoopEnded,
};

struct WindowError {
  WindowErrorKind kind;
  std::string cause;  // the runtime's text for kWebViewFailed, the cause for kBadIcon

  std::string text() const;
};

enum class ShellErrorKind {
  kWindowLayerError,
  kDuplicateLabel,
  kNoSuchWindow,
  kJsonError,
  kUnknownService,
  kIoError,
  kNotAllowed,
  kBadArguments,
  kBadWindowUrl,
};

struct ShellError {
  ShellErrorKind kind;
  // The inserted value: the window-layer error's text, the label, the JSON
  // reader's description, the OS error text, the API name or the cause.
  std::string detail;
  // Only for kBadArguments.
  std::string key;
  std::string command;

  static ShellError from(const WindowError& error) {
    return {ShellErrorKind::kWindowLayerError, error.text(), {}, {}};
  }

  std::string text() const;
};

// Where the allowlist refusal text sends the page's developers.
inline constexpr const char* kAllowlistDocsUrl = "https://chat.qelvo.com/docs/desktop/allowlist";

}  // namespace qelvo::shell
