// Page content runs in WebKitGTK's web process sandbox (bubblewrap), as it
// runs in Chromium's sandbox on Windows: a flaw in the engine that a page can
// reach then runs in namespaces of its own, without the user's files.
//
// Where the machine cannot make the namespaces, the engine would not fall
// back: its web process dies at start and the window stays empty. So the
// program asks bubblewrap once, before the first web view, and runs without
// the sandbox when it cannot start, saying so on standard error.
#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace qelvo::shell::gtk {

// Puts the question to bubblewrap (it starts bubblewrap with a command that
// does nothing) without waiting for the answer, so that it runs while the
// program starts. Asked at most once per process.
void start_sandbox_question();

// Why the sandbox cannot start on this machine; none when it can. Waits for
// the answer, asking first if nobody has yet; then remembered.
const std::optional<std::string>& sandbox_unavailable_reason();

// The line the program writes, once, when it runs without the sandbox.
std::string sandbox_off_notice(const std::string& reason);

// Turns the sandbox on for `context`, which must not have started a web
// process yet, or leaves it off and writes the notice (once per process).
void sandbox_web_processes(WebKitWebContext* context);

}  // namespace qelvo::shell::gtk
