// Answers to the page's window queries, from GTK's view of the window.
#include "shell/gtk/gtk_window.h"
#include "shell/pixels.h"

namespace qelvo::shell::gtk {

namespace {

// GDK reports geometry in application pixels: a panel 3840 pixels wide at scale 2 comes back as
// 1920. Size and position are therefore both converted here, with the monitor's own scale and not
// the window's.
MonitorInfo describe(GdkMonitor* monitor) {
  GdkRectangle area{};
  gdk_monitor_get_geometry(monitor, &area);
  const double scale = gdk_monitor_get_scale_factor(monitor);
  MonitorInfo info;
  // GDK may know no model and return null; the name then keeps its default.
  if (const char* model = gdk_monitor_get_model(monitor)) info.name = model;
  info.size = {to_physical_length(area.width, scale), to_physical_length(area.height, scale)};
  info.position = {to_physical_coordinate(area.x, scale), to_physical_coordinate(area.y, scale)};
  info.scale_factor = scale;
  return info;
}

}  // namespace

// The factor behind the window's own sizes and positions below. Without a window, or once it is
// destroyed, 1.0 stands in and GTK isn't asked.
double GtkNativeWindow::scale_factor() const {
  return window_ && !destroyed_ ? gtk_widget_get_scale_factor(window_) : 1.0;
}

// The GdkWindow exists only once the widget is realized. Until then no flag is set, so fullscreen
// and minimized both read as false.
GdkWindowState GtkNativeWindow::window_state() const {
  GdkWindow* native = window_ ? gtk_widget_get_window(window_) : nullptr;
  return native ? gdk_window_get_state(native) : static_cast<GdkWindowState>(0);
}

PhysicalPosition GtkNativeWindow::inner_position() const {
  GdkWindow* native = gtk_widget_get_window(window_);
  int x = 0, y = 0;
  // The origin is the client area's corner on the screen, without the window manager's frame. An
  // unrealized window leaves both at 0.
  if (native) gdk_window_get_origin(native, &x, &y);
  const double scale = scale_factor();
  return {to_physical_coordinate(x, scale), to_physical_coordinate(y, scale)};
}

PhysicalPosition GtkNativeWindow::outer_position() const {
  GdkWindow* native = gtk_widget_get_window(window_);
  GdkRectangle frame{};
  if (native) gdk_window_get_frame_extents(native, &frame);
  const double scale = scale_factor();
  return {to_physical_coordinate(frame.x, scale), to_physical_coordinate(frame.y, scale)};
}

// GTK can answer this before the window is realized, which is why outer_size() can fall back on
// it.
PhysicalSize GtkNativeWindow::inner_size() const {
  int width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(window_), &width, &height);
  const double scale = scale_factor();
  return {to_physical_length(width, scale), to_physical_length(height, scale)};
}

PhysicalSize GtkNativeWindow::outer_size() const {
  GdkWindow* native = gtk_widget_get_window(window_);
  if (!native) return inner_size();
  // Without a window manager there is no frame, and the extents are the
  // client area itself.
  GdkRectangle frame{};
  gdk_window_get_frame_extents(native, &frame);
  const double scale = scale_factor();
  return {to_physical_length(frame.width, scale), to_physical_length(frame.height, scale)};
}

bool GtkNativeWindow::is_fullscreen() const {
  return window_state() & GDK_WINDOW_STATE_FULLSCREEN;
}
bool GtkNativeWindow::is_minimized() const {
  return window_state() & GDK_WINDOW_STATE_ICONIFIED;
}
bool GtkNativeWindow::is_maximized() const {
  return gtk_window_is_maximized(GTK_WINDOW(window_));
}
// True whichever widget inside the window has the keyboard.
bool GtkNativeWindow::is_focused() const {
  return gtk_window_has_toplevel_focus(GTK_WINDOW(window_));
}
bool GtkNativeWindow::is_decorated() const {
  return gtk_window_get_decorated(GTK_WINDOW(window_));
}
bool GtkNativeWindow::is_resizable() const {
  return gtk_window_get_resizable(GTK_WINDOW(window_));
}
// GTK has no separate maximize and minimize switches; the entry's stand.
bool GtkNativeWindow::is_maximizable() const {
  // A window of fixed size can't be maximized: with maximizable set but resizing off, the answer
  // is false.
  return entry_.maximizable && is_resizable();
}
bool GtkNativeWindow::is_minimizable() const {
  return entry_.minimizable;
}
bool GtkNativeWindow::is_closable() const {
  return gtk_window_get_deletable(GTK_WINDOW(window_));
}
// This is the widget's own flag: it stays true while the window is minimized or covered by others.
bool GtkNativeWindow::is_visible() const {
  return gtk_widget_get_visible(window_);
}

std::string GtkNativeWindow::title() const {
  const gchar* text = gtk_window_get_title(GTK_WINDOW(window_));
  // A window whose title was never set gives null, which a std::string can't be built from.
  return text ? text : "";
}

std::optional<MonitorInfo> GtkNativeWindow::current_monitor() const {
  GdkWindow* native = gtk_widget_get_window(window_);
  if (!native) return std::nullopt;
  // For a window spanning two monitors, GDK picks the one holding its larger part.
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(gtk_widget_get_display(window_), native);
  if (!monitor) return std::nullopt;
  return describe(monitor);
}

std::optional<MonitorInfo> GtkNativeWindow::primary_monitor() const {
  GdkMonitor* monitor = gdk_display_get_primary_monitor(gtk_widget_get_display(window_));
  // A display need not have a primary monitor; the caller then gets none, not the first in the
  // list.
  if (!monitor) return std::nullopt;
  return describe(monitor);
}

std::vector<MonitorInfo> GtkNativeWindow::available_monitors() const {
  GdkDisplay* display = gtk_widget_get_display(window_);
  std::vector<MonitorInfo> monitors;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    // The list keeps GDK's order, and each entry is converted with its own monitor's scale.
    monitors.push_back(describe(gdk_display_get_monitor(display, i)));
  }
  return monitors;
}

}  // namespace qelvo::shell::gtk
