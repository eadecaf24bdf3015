/*
 * Pins the exact text of window and shell errors, one table for each type. An error carries a kind
 * and loose details, and text() puts them together, so a changed word or a swapped detail fails
 * here.
 */
#include "shell/errors.h"

#include <gtest/gtest.h>

namespace qelvo::shell {
namespace {

TEST(WindowErrorText, EachKindHasItsFixedText) {
  // Only the web view and icon failures add their detail after the fixed words; the other rows
  // leave it empty.
  const std::pair<WindowError, const char*> cases[] = {
      {{WindowErrorKind::kWebViewFailed, "no runtime"}, "failed to create webview: no runtime"},
      {{WindowErrorKind::kWindowFailed, {}}, "failed to create window"},
      {{WindowErrorKind::kBadLabel, {}},
       "Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`."},
      {{WindowErrorKind::kPostFailed, {}}, "failed to send message to the webview"},
      {{WindowErrorKind::kNoAnswer, {}}, "failed to receive message from webview"},
      {{WindowErrorKind::kBadIcon, "too small"}, "invalid icon: too small"},
      {{WindowErrorKind::kNoMonitor, {}}, "failed to get monitor"},
      {{WindowErrorKind::kLoopEnded, {}}, "the event loop has been closed"},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(error.text(), text);
}

TEST(ShellErrorText, EachKindHasItsFixedText) {
  // The expected side is a std::string because one text is joined at run time from the allowlist
  // address. A window error wrapped by from() gains the `runtime error: ` prefix, while an I/O
  // error shows its detail alone. For bad arguments the field order is detail, argument, command,
  // but the text names the argument and command first and the detail last.
  const std::pair<ShellError, std::string> cases[] = {
      {ShellError::from(WindowError{WindowErrorKind::kNoAnswer, {}}),
       "runtime error: failed to receive message from webview"},
      {{ShellErrorKind::kDuplicateLabel, "main", {}, {}},
       "a window with label `main` already exists"},
      {{ShellErrorKind::kNoSuchWindow, {}, {}, {}},
       "webview not found: invalid label or it was closed"},
      {{ShellErrorKind::kJsonError, "expected value at line 1 column 1", {}, {}},
       "JSON error: expected value at line 1 column 1"},
      {{ShellErrorKind::kUnknownService, "unknown variant `X`", {}, {}},
       "unknown API: unknown variant `X`"},
      {{ShellErrorKind::kIoError, "Permission denied", {}, {}}, "Permission denied"},
      {{ShellErrorKind::kNotAllowed, "app > show", {}, {}},
       std::string("'app > show' not in the allowlist (") + kAllowlistDocsUrl + ")"},
      {{ShellErrorKind::kBadArguments, "missing field `path`", "message", "open"},
       "invalid args `message` for command `open`: missing field `path`"},
      {{ShellErrorKind::kBadWindowUrl, "empty host", {}, {}}, "invalid window url: empty host"},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(error.text(), text);
}

}  // namespace
}  // namespace qelvo::shell
