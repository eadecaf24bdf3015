// The window itself: its native frame (icon, size, placement, theme),
// its life from creation to destruction, focus, configure reports and the
// resize edges of an undecorated window.
#include "shell/gtk/gtk_window.h"

#include "shell/first_window_fit.h"
#include "shell/gtk/browsing_defaults.h"
#include "shell/gtk/file_drop.h"
#include "shell/gtk/page_shortcuts.h"
#include "shell/gtk/spelling.h"
#include "shell/gtk/web_view_factory.h"
#include "shell/pixels.h"
#include "shell/startup_marks.h"

namespace qelvo::shell::gtk {

namespace {

GdkPixbuf* make_pixbuf(const RgbaIcon& icon) {
  // The pixels stay where the settings keep them, which outlive every
  // window: a copy would hold another megabyte for as long as the program
  // runs. (A pixbuf over GBytes would not do: GTK asks it for writable
  // pixels, and it copies them then.) Nothing writes to a window's icon.
  return gdk_pixbuf_new_from_data(const_cast<guchar*>(icon.rgba.data()), GDK_COLORSPACE_RGB, TRUE,
                                  8, static_cast<int>(icon.width), static_cast<int>(icon.height),
                                  static_cast<int>(icon.width * 4), nullptr, nullptr);
}

// The spelling dictionaries, once the first load has ended (a failed one
// ends too), as soon as the UI thread has nothing more urgent to do.
void check_spelling_once_loaded(WebKitWebView* web_view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  g_signal_handlers_disconnect_by_func(
      web_view, reinterpret_cast<gpointer>(check_spelling_once_loaded), nullptr);
  WebKitWebContext* context = webkit_web_view_get_context(web_view);
  g_idle_add_full(
      G_PRIORITY_LOW,
      +[](gpointer context) {
        check_spelling(WEBKIT_WEB_CONTEXT(context));
        startup_mark("spelling set");
        return G_SOURCE_REMOVE;
      },
      g_object_ref(context), g_object_unref);
}

// The desktop's light or dark preference as GTK knows it.
Theme system_theme() {
  GtkSettings* settings = gtk_settings_get_default();
  gboolean prefer_dark = FALSE;
  gchar* theme_name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
               &theme_name, nullptr);
  // Many themes carry their dark variant in the name, so "Adwaita-dark" counts as dark even while
  // the preference flag is off. The name may be null and is tested first.
  const bool dark_name = theme_name && g_str_has_suffix(theme_name, "-dark");
  g_free(theme_name);
  return prefer_dark || dark_name ? Theme::kDark : Theme::kLight;
}

// Width of the band along each edge that acts as a resize handle.
constexpr int kResizeBorder = 5;

// Finds the edge or corner whose band holds the point; nullopt means the interior. In a window 800
// wide, x from 0 to 4 is west, 795 and up is east, and 5 to 794 is neither.
std::optional<GdkWindowEdge> resize_edge_at(int x, int y, int width, int height) {
  const bool west = x < kResizeBorder, east = x >= width - kResizeBorder;
  const bool north = y < kResizeBorder, south = y >= height - kResizeBorder;
  // Corners come before plain edges, since a corner point satisfies both. At (2, 2) a test for
  // north alone would win and the window could be resized in one direction where two are meant.
  if (north && west) return GDK_WINDOW_EDGE_NORTH_WEST;
  if (north && east) return GDK_WINDOW_EDGE_NORTH_EAST;
  if (south && west) return GDK_WINDOW_EDGE_SOUTH_WEST;
  if (south && east) return GDK_WINDOW_EDGE_SOUTH_EAST;
  if (north) return GDK_WINDOW_EDGE_NORTH;
  if (south) return GDK_WINDOW_EDGE_SOUTH;
  if (west) return GDK_WINDOW_EDGE_WEST;
  if (east) return GDK_WINDOW_EDGE_EAST;
  return std::nullopt;
}

GdkCursorType resize_cursor_for(GdkWindowEdge edge) {
  switch (edge) {
    case GDK_WINDOW_EDGE_NORTH_WEST:
      return GDK_TOP_LEFT_CORNER;
    case GDK_WINDOW_EDGE_NORTH_EAST:
      return GDK_TOP_RIGHT_CORNER;
    case GDK_WINDOW_EDGE_SOUTH_WEST:
      return GDK_BOTTOM_LEFT_CORNER;
    case GDK_WINDOW_EDGE_SOUTH_EAST:
      return GDK_BOTTOM_RIGHT_CORNER;
    case GDK_WINDOW_EDGE_NORTH:
      return GDK_TOP_SIDE;
    case GDK_WINDOW_EDGE_SOUTH:
      return GDK_BOTTOM_SIDE;
    case GDK_WINDOW_EDGE_WEST:
      return GDK_LEFT_SIDE;
    // East is the one edge left over here; the default also gives every path a return value.
    default:
      return GDK_RIGHT_SIDE;
  }
}

// Where a new window opens: the primary monitor, or the first where the
// screen names none (a bare X server).
GdkMonitor* opening_monitor(GdkDisplay* display) {
  if (GdkMonitor* primary = gdk_display_get_primary_monitor(display)) return primary;
  return gdk_display_get_n_monitors(display) > 0 ? gdk_display_get_monitor(display, 0) : nullptr;
}

// Measured before the window is shown, so the frame is not known yet: the
// window manager adds its own when it maps the window, and keeps a new
// window inside the work area itself. Nor is the place the window manager
// will pick, so a shrunk window is centred.
std::optional<FittedWindow> fit_to_work_area(const WindowEntry& entry, GtkWidget* window) {
  GdkMonitor* monitor = opening_monitor(gtk_widget_get_display(window));
  // With no monitor there is nothing to measure against, and the caller falls back to the entry's
  // own size and place.
  if (!monitor) return std::nullopt;
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  // GTK counts in application pixels, which are device pixels / scale.
  const int scale = gdk_monitor_get_scale_factor(monitor);
  // The work area goes in as device pixels together with the scale: at scale 2, an area of 960 x
  // 540 application pixels becomes 1920 x 1080.
  const FitMeasures measures{
      .work_area = {area.x * scale, area.y * scale, static_cast<uint32_t>(area.width * scale),
                    static_cast<uint32_t>(area.height * scale)},
      .frame = {},
      .scale = static_cast<double>(scale),
      .position = std::nullopt,
  };
  auto fitted = fit_first_window(entry, measures);
  if (!fitted) return std::nullopt;
  // Back to application pixels, the unit of the GTK size and move calls in apply_entry_flags: at
  // scale 2, a fitted width of 1800 becomes 900.
  fitted->client = {fitted->client.width / scale, fitted->client.height / scale};
  fitted->position = {fitted->position.x / scale, fitted->position.y / scale};
  return fitted;
}

}  // namespace

Result<std::unique_ptr<NativeWindow>, ShellError> GtkNativeWindow::create(
    const WindowSpec& plan, UiTaskQueue& ui_queue, const std::string& secret) {
  std::unique_ptr<GtkNativeWindow> window(new GtkNativeWindow(plan, ui_queue, secret));
  if (!window->window_ || !window->web_view_) {
    return fail(ShellError::from(WindowError{WindowErrorKind::kWindowFailed, {}}));
  }
  window->connect_signals();
  window->load_service();
  // Loading the dictionaries holds the UI thread for tens of milliseconds,
  // which the engine needs while the first page loads and paints (its policy
  // questions, its new processes, its frames). Popups share this context.
  g_signal_connect(window->web_view_, "load-changed", G_CALLBACK(check_spelling_once_loaded),
                   nullptr);
  if (plan.entry->visible) gtk_widget_show_all(window->window_);
  gtk_widget_grab_focus(GTK_WIDGET(window->web_view_));
  return std::unique_ptr<NativeWindow>(std::move(window));
}

GtkNativeWindow::GtkNativeWindow(const WindowSpec& plan, UiTaskQueue& ui_queue, std::string secret)
    : entry_(*plan.entry),
      service_address_(plan.address),
      events_(plan.events),
      ui_queue_(ui_queue),
      secret_(std::move(secret)) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (!window_) return;
  // We own the window until destroy(); GTK's own reference goes at destroy.
  g_object_ref_sink(window_);
  gtk_window_set_title(GTK_WINDOW(window_), entry_.title.c_str());
  if (plan.icon) {
    GdkPixbuf* icon = make_pixbuf(*plan.icon);
    gtk_window_set_icon(GTK_WINDOW(window_), icon);
    g_object_unref(icon);
  }
  apply_entry_flags();

  web_view_ = make_web_view(plan, secret_);
  stack_ = gtk_stack_new();
  gtk_stack_add_named(GTK_STACK(stack_), GTK_WIDGET(web_view_), "service");
  browsing_ = std::make_unique<BrowsingDefaults>(GTK_WINDOW(window_), web_view_, stack_);
  // The strip over the page comes and goes with the documents; while the
  // service is shown, the page has the whole window.
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(column), browsing_->content(), TRUE, TRUE, 0);
  strip_ = std::make_unique<OriginStripBar>(GTK_BOX(column), [this] { load_service(); });
  gtk_container_add(GTK_CONTAINER(window_), column);
  shortcuts_ = std::make_unique<PageShortcuts>(
      GTK_WINDOW(window_), web_view_, GTK_OVERLAY(browsing_->content()),
      [this](GtkWidget* find_entry) { watch_focus(find_entry); });
  external_ = std::make_unique<ExternalNavigations>(web_view_, [this](std::string address) {
    if (events_) events_->on_external_navigation(std::move(address));
  });
  // A page of our own in a new view, after the old one's process died.
  const auto renewed = [this](WebKitWebView* page) { watch_focus(GTK_WIDGET(page)); };
  unreachable_ = std::make_unique<UnreachablePage>(
      GTK_STACK(stack_), web_view_, [this] { load_service(); }, renewed);
  stopped_ = std::make_unique<ProgramPage>(
      GTK_STACK(stack_), web_view_,
      [this] {
        if (events_) events_->on_user_reload();
        load_service();
      },
      renewed);
  theme_ = entry_.theme.value_or(system_theme());
  last_scale_ = scale_factor();
  if (entry_.file_drop_enabled) {
    file_drop_ = std::make_unique<FileDropTarget>(
        GTK_WIDGET(web_view_), [this](const FileDrag& drag) { raise(WindowChange{drag}); });
  }
}

// Clears alive_ first, so that focus tasks still queued leave the window alone. The helpers go
// next, while the widgets they work on still exist, and the widgets last.
GtkNativeWindow::~GtkNativeWindow() {
  *alive_ = false;
  file_drop_.reset();
  forget_own_pages();
  forget_shortcuts();
  external_.reset();
  strip_.reset();
  browsing_.reset();
  if (window_) {
    // Disconnecting before gtk_widget_destroy keeps on_destroy from running on a half-dismantled
    // object, so destruction from here raises no WindowGone. After an earlier destroy, web_view_
    // is null and its handlers are skipped.
    g_signal_handlers_disconnect_by_data(window_, this);
    if (web_view_) {
      g_signal_handlers_disconnect_by_data(web_view_, this);
      g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(web_view_),
                                           this);
    }
    // The settings object is shared by the process and outlives the window; a handler left on it
    // would be called with a dangling pointer.
    g_signal_handlers_disconnect_by_data(gtk_settings_get_default(), this);
    if (!destroyed_) gtk_widget_destroy(window_);
    g_object_unref(window_);
  }
}

// Applies the entry to the native window; the constructor calls it before any signal is bound, so
// nothing set here is reported as a change. A fitted result replaces both the size and the place
// the entry asks for.
void GtkNativeWindow::apply_entry_flags() {
  GtkWindow* window = GTK_WINDOW(window_);
  const auto fitted = fit_to_work_area(entry_, window_);
  if (fitted) {
    gtk_window_set_default_size(window, static_cast<int>(fitted->client.width),
                                static_cast<int>(fitted->client.height));
  } else {
    gtk_window_set_default_size(window, static_cast<int>(entry_.width),
                                static_cast<int>(entry_.height));
  }
  GdkGeometry hints{};
  int hint_mask = 0;
  // A limit counts when both its width and height are given; a minimum width alone sets no hint.
  // The mask tells GTK which fields of the struct to read.
  if (entry_.min_width && entry_.min_height) {
    hints.min_width = static_cast<int>(*entry_.min_width);
    hints.min_height = static_cast<int>(*entry_.min_height);
    hint_mask |= GDK_HINT_MIN_SIZE;
  }
  if (entry_.max_width && entry_.max_height) {
    hints.max_width = static_cast<int>(*entry_.max_width);
    hints.max_height = static_cast<int>(*entry_.max_height);
    hint_mask |= GDK_HINT_MAX_SIZE;
  }
  if (hint_mask) {
    gtk_window_set_geometry_hints(window, nullptr, &hints, static_cast<GdkWindowHints>(hint_mask));
  }
  gtk_window_set_resizable(window, entry_.resizable);
  gtk_window_set_decorated(window, entry_.decorations);
  gtk_window_set_deletable(window, entry_.closable);
  gtk_window_set_keep_above(window, entry_.always_on_top);
  gtk_window_set_skip_taskbar_hint(window, entry_.skip_taskbar);
  // One source of placement wins: the fitted position, then explicit coordinates, which need both
  // x and y, then centring. Otherwise the window manager chooses.
  if (fitted) {
    gtk_window_move(window, fitted->position.x, fitted->position.y);
  } else if (entry_.x && entry_.y) {
    gtk_window_move(window, static_cast<int>(*entry_.x), static_cast<int>(*entry_.y));
  } else if (entry_.center) {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  }
  // Comes after the default size, which stays the size to return to when the window is
  // unmaximized.
  if (entry_.maximized) gtk_window_maximize(window);
  if (entry_.fullscreen) gtk_window_fullscreen(window);
  if (entry_.theme) {
    // This setting belongs to GTK's default settings object, so it reaches beyond this window to
    // the others in the process.
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme",
                 *entry_.theme == Theme::kDark, nullptr);
  }
}

void GtkNativeWindow::connect_signals() {
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_, "notify::scale-factor", G_CALLBACK(on_scale_factor), this);
  watch_focus(GTK_WIDGET(web_view_));
  g_signal_connect(web_view_, "close", G_CALLBACK(on_page_close), this);
  g_signal_connect(web_view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(web_view_, "load-failed", G_CALLBACK(on_load_failed), this);
  g_signal_connect(web_view_, "load-failed-with-tls-errors",
                   G_CALLBACK(on_load_failed_with_tls_errors), this);
  g_signal_connect(web_view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                   this);
  const std::string message_signal = std::string("script-message-received::") + kMessageChannel;
  g_signal_connect(webkit_web_view_get_user_content_manager(web_view_), message_signal.c_str(),
                   G_CALLBACK(on_script_message), this);
  GtkSettings* settings = gtk_settings_get_default();
  g_signal_connect(settings, "notify::gtk-application-prefer-dark-theme",
                   G_CALLBACK(on_theme_setting), this);
  g_signal_connect(settings, "notify::gtk-theme-name", G_CALLBACK(on_theme_setting), this);
}

void GtkNativeWindow::raise(const WindowChange& change) {
  if (events_) events_->on_change(change);
}

// Fire and forget: no callback is passed, so a result or a script error is not reported back. The
// explicit length spares the text a search for its end. After the window is destroyed, web_view_
// is null and the script is dropped.
void GtkNativeWindow::evaluate_script(const std::string& script) {
  if (!web_view_) return;
  webkit_web_view_evaluate_javascript(web_view_, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Emits "destroy", so on_destroy does the clean-up and reports WindowGone before this returns. A
// second call does nothing.
void GtkNativeWindow::destroy() {
  if (window_ && !destroyed_) gtk_widget_destroy(window_);
}

gboolean GtkNativeWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  // The shell decides: it destroys the window unless a listener objects.
  static_cast<GtkNativeWindow*>(self)->raise(CloseAsked{});
  // TRUE stops GTK's default handling, which would destroy the window at once.
  return TRUE;
}

// Runs while the widgets are being torn down, whether the shell or the page started it. Our own
// reference keeps window_ a valid object until the destructor, but the web view goes with its
// parents, so its pointer is cleared.
void GtkNativeWindow::on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  self->destroyed_ = true;
  self->file_drop_.reset();
  self->forget_own_pages();
  self->forget_shortcuts();
  self->external_.reset();
  self->strip_.reset();
  self->browsing_.reset();
  self->web_view_ = nullptr;
  g_signal_handlers_disconnect_by_data(gtk_settings_get_default(), self);
  // Raised last, when the state is already consistent for a listener that calls back into the
  // window.
  self->raise(WindowGone{});
}

// GTK sends this for moves and resizes alike, so size and position are each compared with the last
// report. Both start empty, which makes the first event report the two of them. FALSE lets GTK go
// on with its own handling.
gboolean GtkNativeWindow::on_configure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  const double scale = self->scale_factor();
  const PhysicalSize size = self->inner_size();
  if (self->last_size_ != size) {
    self->last_size_ = size;
    self->raise(SizeChanged{size});
  }
  const PhysicalPosition position{to_physical_coordinate(event->x, scale),
                                  to_physical_coordinate(event->y, scale)};
  if (self->last_position_ != position) {
    self->last_position_ = position;
    self->raise(PositionChanged{position});
  }
  return FALSE;
}

void GtkNativeWindow::on_scale_factor(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  const double scale = self->scale_factor();
  if (scale == self->last_scale_) return;
  self->last_scale_ = scale;
  // Carries the size measured under the new scale. last_size_ is left as it was, so the next
  // configure event can still raise SizeChanged.
  self->raise(ScaleChanged{scale, self->inner_size()});
}

void GtkNativeWindow::watch_focus(GtkWidget* widget) {
  g_signal_connect(widget, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(widget, "focus-out-event", G_CALLBACK(on_focus_out), this);
}

gboolean GtkNativeWindow::on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  // Raised after the event being handled, like every focus report.
  self->ui_queue_.post([self, alive = self->alive_] {
    if (*alive) self->report_focus();
  });
  return FALSE;
}

gboolean GtkNativeWindow::on_focus_out(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  self->ui_queue_.post([self, alive = self->alive_] {
    if (*alive) self->report_focus();
  });
  return FALSE;
}

void GtkNativeWindow::forget_shortcuts() {
  if (!shortcuts_) return;
  // The entry lives on in the window's widgets until they go.
  if (GtkWidget* entry = shortcuts_->find_entry()) {
    g_signal_handlers_disconnect_by_data(entry, this);
  }
  shortcuts_.reset();
}

bool GtkNativeWindow::has_focus() const {
  if (destroyed_) return false;
  if (web_view_ && gtk_widget_has_focus(GTK_WIDGET(web_view_))) return true;
  GtkWidget* find_entry = shortcuts_ ? shortcuts_->find_entry() : nullptr;
  if (find_entry && gtk_widget_has_focus(find_entry)) return true;
  for (WebKitWebView* page : own_page_views()) {
    if (page && gtk_widget_has_focus(GTK_WIDGET(page))) return true;
  }
  return false;
}

void GtkNativeWindow::report_focus() {
  const bool focused = has_focus();
  // The optional starts empty, so the first report goes out even when it says unfocused.
  if (focus_reported_ == focused) return;
  focus_reported_ = focused;
  raise(FocusChanged{focused});
}

void GtkNativeWindow::on_page_close(WebKitWebView*, gpointer data) {
  // window.close() from the page: no close request, the window just goes.
  static_cast<GtkNativeWindow*>(data)->destroy();
}

// Called for the page's mouse moves (`pressed` false) and left button presses (true). The message
// carries no coordinates, so the pointer is asked for its position here. Moves set the cursor and
// a press on an edge starts the resize.
void GtkNativeWindow::on_mouse_report(bool pressed) {
  // Decorated windows have the system's own borders to resize with.
  if (entry_.decorations || !entry_.resizable || is_maximized() || destroyed_) return;
  GdkWindow* native = gtk_widget_get_window(window_);
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(window_));
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!native || !pointer) return;
  int x = 0, y = 0;
  gdk_window_get_device_position(native, pointer, &x, &y, nullptr);
  const auto edge = resize_edge_at(x, y, gtk_widget_get_allocated_width(window_),
                                   gtk_widget_get_allocated_height(window_));
  if (!edge) {
    // Away from the edges, null drops the resize cursor and the inherited one applies again.
    gdk_window_set_cursor(native, nullptr);
    return;
  }
  if (!pressed) {
    GdkCursor* cursor =
        gdk_cursor_new_for_display(gtk_widget_get_display(window_), resize_cursor_for(*edge));
    gdk_window_set_cursor(native, cursor);
    g_object_unref(cursor);
    return;
  }
  int root_x = 0, root_y = 0;
  gdk_window_get_root_coords(native, x, y, &root_x, &root_y);
  // The window manager takes over the drag from here and expects root coordinates. Button 1 is the
  // left one; the report came as a script message, without an event time to pass on.
  gtk_window_begin_resize_drag(GTK_WINDOW(window_), *edge, 1, root_x, root_y, GDK_CURRENT_TIME);
}

void GtkNativeWindow::on_theme_setting(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  if (self->entry_.theme) return;  // a forced theme never follows the system
  const Theme theme = system_theme();
  // Two settings lead here, and either can change without changing the outcome, as when one light
  // theme replaces another.
  if (theme == self->theme_) return;
  self->theme_ = theme;
  self->raise(ThemeSwitched{theme});
}

}  // namespace qelvo::shell::gtk