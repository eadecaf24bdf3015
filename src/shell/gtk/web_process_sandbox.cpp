#include "shell/gtk/web_process_sandbox.h"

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

std::optional<std::string> ask_bubblewrap() {
  if (!g_file_test(kBubblewrap, G_FILE_TEST_IS_EXECUTABLE)) {
    return std::string(kBubblewrap) + " is missing (Debian package bubblewrap)";
  }
  // The engine needs the proxy whenever the session has a bus, and stops
  // when it cannot start it.
  if (!g_file_test(kDbusProxy, G_FILE_TEST_IS_EXECUTABLE)) {
    return std::string(kDbusProxy) + " is missing (Debian package xdg-dbus-proxy)";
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
  gchar* said = nullptr;
  gint status = 0;
  GError* error = nullptr;
  const gboolean ran = g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_STDOUT_TO_DEV_NULL, nullptr,
                                    nullptr, nullptr, &said, &status, &error);
  std::optional<std::string> reason;
  if (!ran) {
    reason = std::string("bubblewrap does not run: ") + (error ? error->message : "");
  } else if (!g_spawn_check_wait_status(status, nullptr)) {
    reason = "bubblewrap cannot make the namespaces it needs (user namespaces off or limited?)" +
             first_line_of(said);
  }
  g_clear_error(&error);
  g_free(said);
  return reason;
}

}  // namespace

const std::optional<std::string>& sandbox_unavailable_reason() {
  static const std::optional<std::string> reason = ask_bubblewrap();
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
