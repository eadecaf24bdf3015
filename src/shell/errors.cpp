/*
 * Turns each error kind into the sentence people and pages read, adding the stored details where
 * the kind has some. ReplyHandle::reject sends ShellError's text to the page, so a change of
 * wording here is visible to scripts.
 */
#include "shell/errors.h"

namespace qelvo::shell {

std::string WindowError::text() const {
  // With no default case, compilers can warn when a new kind has no text. The empty return below
  // serves values outside the enumeration.
  switch (kind) {
    case WindowErrorKind::kWebViewFailed:
      return "failed to create webview: " + cause;
    case WindowErrorKind::kWindowFailed:
      return "failed to create window";
    case WindowErrorKind::kBadLabel:
      return "Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`.";
    case WindowErrorKind::kPostFailed:
      return "failed to send message to the webview";
    case WindowErrorKind::kNoAnswer:
      return "failed to receive message from webview";
    case WindowErrorKind::kBadIcon:
      return "invalid icon: " + cause;
    case WindowErrorKind::kNoMonitor:
      return "failed to get monitor";
    case WindowErrorKind::kLoopEnded:
      return "the event loop has been closed";
  }
  return {};
}

std::string ShellError::text() const {
  switch (kind) {
    case ShellErrorKind::kWindowLayerError:
      return "runtime error: " + detail;
    case ShellErrorKind::kDuplicateLabel:
      return "a window with label `" + detail + "` already exists";
    case ShellErrorKind::kNoSuchWindow:
      return "webview not found: invalid label or it was closed";
    case ShellErrorKind::kJsonError:
      return "JSON error: " + detail;
    case ShellErrorKind::kUnknownService:
      return "unknown API: " + detail;
    case ShellErrorKind::kIoError:
      // Passed on without a prefix, since ensure_folder stores the complete failure text here.
      return detail;
    case ShellErrorKind::kNotAllowed:
      return "'" + detail + "' not in the allowlist (" + kAllowlistDocsUrl + ")";
    case ShellErrorKind::kBadArguments:
      // The one kind that reads `key` and `command`. Key "id", command "open" and detail "missing"
      // give "invalid args `id` for command `open`: missing".
      return "invalid args `" + key + "` for command `" + command + "`: " + detail;
    case ShellErrorKind::kBadWindowUrl:
      return "invalid window url: " + detail;
  }
  return {};
}

}  // namespace qelvo::shell
