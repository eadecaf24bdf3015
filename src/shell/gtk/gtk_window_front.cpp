// A later start of the program brings the running copy's window forward.
#include <gdk/gdkwayland.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdlib>

#include "shell/gtk/gtk_window.h"

namespace qelvo::shell::gtk {

namespace {

// An X11 startup id ends in "_TIME<server time of the user's click>".
guint32 time_of_startup_id(const std::string& startup_id) {
  const auto mark = startup_id.rfind("_TIME");
  if (mark == std::string::npos) return GDK_CURRENT_TIME;
  const char* digits = startup_id.c_str() + mark + 5;
  char* end = nullptr;
  const unsigned long long time = std::strtoull(digits, &end, 10);
  if (end == digits || *end || time > G_MAXUINT32) return GDK_CURRENT_TIME;
  return static_cast<guint32>(time);
}

}  // namespace

void GtkNativeWindow::bring_to_front(const std::string& activation_token) {
  GtkWindow* window = GTK_WINDOW(window_);
  GdkDisplay* display = gtk_widget_get_display(window_);
  // The desktop lets a window take the focus from the one in use only for
  // the user's own action: the later start's token proves it, with the time
  // of the click on X11. Without one, the desktop may only mark the window
  // as wanting attention.
  guint32 time = GDK_CURRENT_TIME;
  if (!activation_token.empty()) {
    if (GDK_IS_WAYLAND_DISPLAY(display)) {
      gdk_wayland_display_set_startup_notification_id(display, activation_token.c_str());
    } else {
      // Also ends the desktop's "starting" feedback for the later start,
      // which never shows a window of its own.
      gtk_window_set_startup_id(window, activation_token.c_str());
      time = time_of_startup_id(activation_token);
    }
  }
  gtk_window_deiconify(window);
  // Shows a hidden window too, and raises it with the focus.
  gtk_window_present_with_time(window, time);
}

}  // namespace qelvo::shell::gtk
