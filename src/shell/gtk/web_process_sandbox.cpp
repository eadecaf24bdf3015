#include "shell/gtk/web_process_sandbox.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace qelvo::shell::gtk {

namespace {

// Where Debian's WebKitGTK runs them from: the engine's build fixes both
// paths, it does not search PATH.
constexpr const char* kBubblewrap = "/usr/bin/bwrap";
constexpr const char* kDbusProxy = "/usr/bin/xdg-dbus-proxy";

// What a failed bubblewrap said, as the tail of one line of ours.
std::string first_line_of(const gchar* text) {
  const std::string said = text ? text : "";
  const std::string line = said.substr(0, said.find('\n'));
  return line.empty() ? "" : ": " + line;
}

// The question put to bubblewrap, asked while the program starts GTK: it
// takes a few tens of milliseconds, mostly in making the network namespace.
struct Question {
  bool asked = false;
  std::optional<std::string> reason;  // known before the answer: a missing program
  GPid pid = 0;
  int said_fd = -1;  // what bubblewrap writes to standard error
};

Question& question() {
  static Question asked;
  return asked;
}

void ask_bubblewrap(Question& q) {
  q.asked = true;
  if (!g_file_test(kBubblewrap, G_FILE_TEST_IS_EXECUTABLE)) {
    q.reason = std::string(kBubblewrap) + " is missing (Debian package bubblewrap)";
    return;
  }
  // The engine needs the proxy whenever the session has a bus, and stops
  // when it cannot start it.
  if (!g_file_test(kDbusProxy, G_FILE_TEST_IS_EXECUTABLE)) {
    q.reason = std::string(kDbusProxy) + " is missing (Debian package xdg-dbus-proxy)";
    return;
  }
  // The namespaces the engine insists on: process ids, network, host name
  // and (implied) mounts. A user namespace it only tries, as here: root needs
  // none, and a plain user cannot make the others without one.
  gchar* argv[] = {const_cast<gchar*>(kBubblewrap),
                   const_cast<gchar*>("--unshare-user-try"),
                   const_cast<gchar*>("--unshare-pid"),
                   const_cast<gchar*>("--unshare-net"),
                   const_cast<gchar*>("--unshare-uts"),
                   const_cast<gchar*>("--ro-bind"),
                   const_cast<gchar*>("/"),
                   const_cast<gchar*>("/"),
                   const_cast<gchar*>("true"),
                   nullptr};
  GError* error = nullptr;
  const auto flags =
      static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL);
  if (!g_spawn_async_with_pipes(nullptr, argv, nullptr, flags, nullptr, nullptr, &q.pid, nullptr,
                                nullptr, &q.said_fd, &error)) {
    q.reason = std::string("bubblewrap does not run: ") + (error ? error->message : "");
  }
  g_clear_error(&error);
}

// Waits for bubblewrap to answer the question already put to it.
std::optional<std::string> answer_of(Question& q) {
  if (q.reason || q.pid == 0) return q.reason;
  std::string said;
  char chunk[512];
  for (ssize_t got; (got = read(q.said_fd, chunk, sizeof chunk)) != 0;) {
    if (got > 0)
      said.append(chunk, static_cast<size_t>(got));
    else if (errno != EINTR)
      break;
  }
  close(q.said_fd);
  int status = 0;
  while (waitpid(q.pid, &status, 0) < 0 && errno == EINTR) {
  }
  g_spawn_close_pid(q.pid);
  if (!g_spawn_check_wait_status(status, nullptr)) {
    return "bubblewrap cannot make the namespaces it needs (user namespaces off or limited?)" +
           first_line_of(said.c_str());
  }
  return std::nullopt;
}

}  // namespace

void start_sandbox_question() {
  if (!question().asked) ask_bubblewrap(question());
}

const std::optional<std::string>& sandbox_unavailable_reason() {
  static const std::optional<std::string> reason = [] {
    start_sandbox_question();  // nothing to do when it was put at start-up
    return answer_of(question());
  }();
  return reason;
}

std::string sandbox_off_notice(const std::string& reason) {
  return "qelvochat: pages run without the web content sandbox: " + reason;
}

void sandbox_web_processes(WebKitWebContext* context) {
  const auto& reason = sandbox_unavailable_reason();
  if (!reason) {
    // Nothing of ours is opened up: the engine binds what the web process
    // needs of the data folder itself (its media keys), cookies and storage
    // stay with the network process outside the sandbox, and downloads are
    // written from outside it too.
    webkit_web_context_set_sandbox_enabled(context, TRUE);
    return;
  }
  static bool told = false;
  if (told) return;
  told = true;
  std::fprintf(stderr, "%s\n", sandbox_off_notice(*reason).c_str());
  std::fflush(stderr);
}

}  // namespace qelvo::shell::gtk
