// Opening addresses outside the program on Linux.
#include <gio/gio.h>

#include "shell/gtk/gtk_platform.h"

namespace qelvo::shell::gtk {

Result<void, std::string> GtkPlatform::open_external(const std::string& address,
                                                     const std::optional<std::string>& program) {
  // The address is one argument of the program and nothing else: no shell
  // parses it, so it cannot add arguments or commands.
  const std::string opener = program.value_or("xdg-open");
  gchar* argv[] = {const_cast<gchar*>(opener.c_str()), const_cast<gchar*>(address.c_str()),
                   nullptr};
  GError* error = nullptr;
  const gboolean started =
      g_spawn_async(nullptr, argv, nullptr,
                    static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                             G_SPAWN_STDERR_TO_DEV_NULL),
                    nullptr, nullptr, nullptr, &error);
  if (started) return {};
  std::string message = error ? error->message : "unknown error";
  g_clear_error(&error);
  return fail(std::move(message));
}

}  // namespace qelvo::shell::gtk
