#include "shell/gtk/gtk_window.h"

#include "shell/first_window_fit.h"
#include "shell/gtk/browsing_defaults.h"
#include "shell/gtk/file_drop.h"
#include "shell/gtk/ipc_script.h"
#include "shell/gtk/page_shortcuts.h"
#include "shell/gtk/stopped_page.h"
#include "shell/gtk/web_view_factory.h"
#include "shell/pixels.h"

namespace qelvo::shell::gtk {

namespace {

GdkPixbuf* make_pixbuf(const RgbaIcon& icon) {
  GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
  GdkPixbuf* pixbuf =
      gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                static_cast<int>(icon.height), static_cast<int>(icon.width * 4));
  g_bytes_unref(bytes);
  return pixbuf;
}

// The desktop's light or dark preference as GTK knows it.
Theme system_theme() {
  GtkSettings* settings = gtk_settings_get_default();
  gboolean prefer_dark = FALSE;
  gchar* theme_name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
               &theme_name, nullptr);
  const bool dark_name = theme_name && g_str_has_suffix(theme_name, "-dark");
  g_free(theme_name);
  return prefer_dark || dark_name ? Theme::kDark : Theme::kLight;
}

// Width of the band along each edge that acts as a resize handle.
constexpr int kResizeBorder = 5;

std::optional<GdkWindowEdge> resize_edge_at(int x, int y, int width, int height) {
  const bool west = x < kResizeBorder, east = x >= width - kResizeBorder;
  const bool north = y < kResizeBorder, south = y >= height - kResizeBorder;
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
  if (!monitor) return std::nullopt;
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  // GTK counts in application pixels, which are device pixels / scale.
  const int scale = gdk_monitor_get_scale_factor(monitor);
  const FitMeasures measures{
      .work_area = {area.x * scale, area.y * scale, static_cast<uint32_t>(area.width * scale),
                    static_cast<uint32_t>(area.height * scale)},
      .frame = {},
      .scale = static_cast<double>(scale),
      .position = std::nullopt,
  };
  auto fitted = fit_first_window(entry, measures);
  if (!fitted) return std::nullopt;
  fitted->client = {fitted->client.width / scale, fitted->client.height / scale};
  fitted->position = {fitted->position.x / scale, fitted->position.y / scale};
  return fitted;
}

// Item `index` of a batch appended to `out` if it is a text; false, and
// nothing appended, for anything else.
bool append_item_text(JSCValue* batch, guint index, std::string& out) {
  JSCValue* item = jsc_value_object_get_property_at_index(batch, index);
  const bool text = jsc_value_is_string(item);
  if (text) {
    gchar* chars = jsc_value_to_string(item);
    out += chars;
    g_free(chars);
  }
  g_object_unref(item);
  return text;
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

  web_view_ = make_web_view(plan, linux_ipc_script(secret_, kMessageChannel));
  stack_ = gtk_stack_new();
  gtk_stack_add_named(GTK_STACK(stack_), GTK_WIDGET(web_view_), "service");
  browsing_ = std::make_unique<BrowsingDefaults>(GTK_WINDOW(window_), web_view_, stack_);
  gtk_container_add(GTK_CONTAINER(window_), browsing_->content());
  shortcuts_ = std::make_unique<PageShortcuts>(GTK_WINDOW(window_), web_view_,
                                               GTK_OVERLAY(browsing_->content()));
  unreachable_ =
      std::make_unique<UnreachablePage>(GTK_STACK(stack_), web_view_, [this] { load_service(); });
  stopped_ = std::make_unique<ProgramPage>(GTK_STACK(stack_), web_view_, [this] {
    if (events_) events_->on_user_reload();
    load_service();
  });
  theme_ = entry_.theme.value_or(system_theme());
  last_scale_ = scale_factor();
  if (entry_.file_drop_enabled) {
    file_drop_ = std::make_unique<FileDropTarget>(
        GTK_WIDGET(web_view_), [this](const FileDrag& drag) { raise(WindowChange{drag}); });
  }
}

GtkNativeWindow::~GtkNativeWindow() {
  *alive_ = false;
  file_drop_.reset();
  forget_own_pages();
  forget_shortcuts();
  browsing_.reset();
  if (window_) {
    g_signal_handlers_disconnect_by_data(window_, this);
    if (web_view_) {
      g_signal_handlers_disconnect_by_data(web_view_, this);
      g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(web_view_),
                                           this);
    }
    g_signal_handlers_disconnect_by_data(gtk_settings_get_default(), this);
    if (!destroyed_) gtk_widget_destroy(window_);
    g_object_unref(window_);
  }
}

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
  if (fitted) {
    gtk_window_move(window, fitted->position.x, fitted->position.y);
  } else if (entry_.x && entry_.y) {
    gtk_window_move(window, static_cast<int>(*entry_.x), static_cast<int>(*entry_.y));
  } else if (entry_.center) {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  }
  if (entry_.maximized) gtk_window_maximize(window);
  if (entry_.fullscreen) gtk_window_fullscreen(window);
  if (entry_.theme) {
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme",
                 *entry_.theme == Theme::kDark, nullptr);
  }
}

void GtkNativeWindow::connect_signals() {
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_, "notify::scale-factor", G_CALLBACK(on_scale_factor), this);
  g_signal_connect(web_view_, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(web_view_, "focus-out-event", G_CALLBACK(on_focus_out), this);
  g_signal_connect(shortcuts_->find_entry(), "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(shortcuts_->find_entry(), "focus-out-event", G_CALLBACK(on_focus_out), this);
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

void GtkNativeWindow::evaluate_script(const std::string& script) {
  if (!web_view_) return;
  webkit_web_view_evaluate_javascript(web_view_, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

void GtkNativeWindow::destroy() {
  if (window_ && !destroyed_) gtk_widget_destroy(window_);
}

gboolean GtkNativeWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  // The shell decides: it destroys the window unless a listener objects.
  static_cast<GtkNativeWindow*>(self)->raise(CloseAsked{});
  return TRUE;
}

void GtkNativeWindow::on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  self->destroyed_ = true;
  self->file_drop_.reset();
  self->forget_own_pages();
  self->forget_shortcuts();
  self->browsing_.reset();
  self->web_view_ = nullptr;
  g_signal_handlers_disconnect_by_data(gtk_settings_get_default(), self);
  self->raise(WindowGone{});
}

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
  self->raise(ScaleChanged{scale, self->inner_size()});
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

std::array<WebKitWebView*, 2> GtkNativeWindow::own_page_views() const {
  return {unreachable_ ? unreachable_->view() : nullptr, stopped_ ? stopped_->view() : nullptr};
}

void GtkNativeWindow::forget_own_pages() {
  for (WebKitWebView* page : own_page_views()) {
    if (page) g_signal_handlers_disconnect_by_data(page, this);
  }
  unreachable_.reset();
  stopped_.reset();
}

void GtkNativeWindow::forget_shortcuts() {
  if (!shortcuts_) return;
  // The entry lives on in the window's widgets until they go.
  g_signal_handlers_disconnect_by_data(shortcuts_->find_entry(), this);
  shortcuts_.reset();
}

bool GtkNativeWindow::has_focus() const {
  if (destroyed_) return false;
  if (web_view_ && gtk_widget_has_focus(GTK_WIDGET(web_view_))) return true;
  if (shortcuts_ && gtk_widget_has_focus(shortcuts_->find_entry())) return true;
  for (WebKitWebView* page : own_page_views()) {
    if (page && gtk_widget_has_focus(GTK_WIDGET(page))) return true;
  }
  return false;
}

void GtkNativeWindow::report_focus() {
  const bool focused = has_focus();
  if (focus_reported_ == focused) return;
  focus_reported_ = focused;
  raise(FocusChanged{focused});
}

void GtkNativeWindow::on_page_close(WebKitWebView*, gpointer data) {
  // window.close() from the page: no close request, the window just goes.
  static_cast<GtkNativeWindow*>(data)->destroy();
}

void GtkNativeWindow::on_load_changed(WebKitWebView* web_view, WebKitLoadEvent event,
                                      gpointer data) {
  // The web view's address moves to a new load as soon as it starts, and on
  // every redirect, while the old document stays shown and goes on posting.
  // Only the commit says which address the shown document has.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  const gchar* uri = webkit_web_view_get_uri(web_view);
  auto* self = static_cast<GtkNativeWindow*>(data);
  // A load that succeeds replaces the window's own pages.
  if (self->unreachable_) self->unreachable_->hide();
  if (self->stopped_) self->stopped_->hide();
  self->showing_service_ = uri && self->at_service(uri);
  self->loading_service_ = false;
  self->raise(self->documents_.committed(uri ? uri : ""));
}

gboolean GtkNativeWindow::on_load_failed(WebKitWebView*, WebKitLoadEvent event, gchar* failing_uri,
                                         GError* error, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  if (is_deliberate_stop(error->domain, error->code)) return FALSE;
  const std::string address = failing_uri ? failing_uri : "";
  if (error->domain == WEBKIT_POLICY_ERROR && error->code == WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI) {
    // A scheme the engine has no page for (mailto:, tel:, another
    // program's): nothing was loaded, the document that led here is still
    // shown and keeps its channel. The address is someone else's to open.
    if (self->events_) self->events_->on_external_navigation(address);
    return TRUE;
  }
  const bool network = g_network_monitor_get_network_available(g_network_monitor_get_default());
  self->load_failed(event != WEBKIT_LOAD_COMMITTED,
                    classify_load_failure(error->domain, error->code, network), address,
                    error->message ? error->message : "");
  return TRUE;  // instead of the engine's own one-line page
}

gboolean GtkNativeWindow::on_load_failed_with_tls_errors(WebKitWebView*, gchar* failing_uri,
                                                         GTlsCertificate*,
                                                         GTlsCertificateFlags errors,
                                                         gpointer data) {
  // The handshake comes before any document of the address.
  static_cast<GtkNativeWindow*>(data)->load_failed(true, Unreachable::kCertificate,
                                                   failing_uri ? failing_uri : "",
                                                   describe_certificate_problems(errors));
  return TRUE;  // the load stops; no exception for the certificate
}

bool GtkNativeWindow::at_service(const std::string& address) const {
  const auto parsed = url::parse(address);
  return parsed && url::same_origin(*parsed, service_address_);
}

void GtkNativeWindow::load_service() {
  if (!web_view_) return;
  loading_service_ = true;
  webkit_web_view_load_uri(web_view_, service_address_.href().c_str());
}

void GtkNativeWindow::load_failed(bool before_commit, Unreachable reason,
                                  const std::string& address, const std::string& detail) {
  if (destroyed_) return;
  // A service that sends us on to a site that is down (its sign-in, say) is
  // as unreachable as the service itself, and going back to it again would
  // only go round in a circle.
  if (at_service(address) || loading_service_) {
    show_unreachable(reason, address, detail);
    return;
  }
  // Another site that cannot be reached never traps the window. The page's
  // own tries bring the service back while it is shown; a service document
  // that the failed load would have replaced is still there; anything else
  // makes way for the service.
  if (unreachable_ && unreachable_->shown()) return;
  if (before_commit && showing_service_) return;
  load_service();
}

void GtkNativeWindow::show_unreachable(Unreachable reason, const std::string& address,
                                       const std::string& detail) {
  if (destroyed_ || !unreachable_) return;
  // The stopped page's own Reload failed: the service cannot be reached.
  if (stopped_) stopped_->hide();
  WebKitWebView* before = unreachable_->view();
  unreachable_->show(reason, address, detail);
  if (unreachable_->view() != before) own_page_appeared(unreachable_->view());
}

void GtkNativeWindow::show_stopped_page() {
  if (destroyed_ || !stopped_) return;
  if (unreachable_) unreachable_->hide();
  if (stopped_->show(stopped_page_html(service_address_.href()))) {
    own_page_appeared(stopped_->view());
  }
}

void GtkNativeWindow::own_page_appeared(WebKitWebView* page) {
  if (!page) return;
  g_signal_connect(page, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(page, "focus-out-event", G_CALLBACK(on_focus_out), this);
  // The document behind the page is out of sight: it no longer speaks for
  // the window, nor does its listener record (a close veto among them).
  raise(documents_.set_aside());
}

void GtkNativeWindow::on_web_process_terminated(WebKitWebView*,
                                                WebKitWebProcessTerminationReason reason,
                                                gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  if (self->destroyed_) return;
  // The document died with its process: it speaks for the window no more,
  // and its listener record, a close veto among them, goes with it at once.
  self->raise(self->documents_.set_aside());
  self->showing_service_ = false;
  const ProcessEnded ended{EngineProcess::kContent, reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API};
  switch (self->events_ ? self->events_->on_process_ended(ended) : Recovery::kNone) {
    case Recovery::kReload:
    case Recovery::kRecreate:  // the engine's other processes live on without it
      self->load_service();
      break;
    case Recovery::kShowStoppedPage:
      self->show_stopped_page();
      break;
    case Recovery::kNone:
      break;
  }
}

void GtkNativeWindow::on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                        gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (jsc_value_is_array(value)) {
    self->receive_batch(value);
    return;
  }
  if (!jsc_value_is_string(value)) return;  // only texts and batches are bridge messages
  gchar* text = jsc_value_to_string(value);
  std::string_view message(text);
  // Only the channel's own script knows the secret; anything else that
  // reached the handler is dropped unanswered.
  if (message.starts_with(self->secret_)) {
    self->receive(self->documents_.receive(message.substr(self->secret_.size())));
  }
  g_free(text);
}

void GtkNativeWindow::receive_batch(JSCValue* batch) {
  // The first item is the frame's head, secret first; each further item is
  // one text under that head.
  std::string head;
  if (!append_item_text(batch, 0, head) || !head.starts_with(secret_)) return;
  head.erase(0, secret_.size());

  JSCValue* length_value = jsc_value_object_get_property(batch, "length");
  const int32_t length = jsc_value_to_int32(length_value);
  g_object_unref(length_value);
  // What a text sets off can close this window before the batch is done.
  const std::shared_ptr<bool> alive = alive_;
  std::string frame = head;
  for (int32_t i = 1; i < length && *alive; ++i) {
    frame.resize(head.size());
    if (append_item_text(batch, static_cast<guint>(i), frame)) {
      receive(documents_.receive(frame));
    }
  }
}

void GtkNativeWindow::receive(DocumentGate::Outcome outcome) {
  if (auto* shown = std::get_if<DocumentShown>(&outcome)) {
    raise(std::move(*shown));
  } else if (auto* text = std::get_if<std::string>(&outcome)) {
    if (*text == kMouseMoveMessage || *text == kLeftMouseDownMessage) {
      on_mouse_report(*text == kLeftMouseDownMessage);
    } else if (events_) {
      events_->on_page_message(std::move(*text));
    }
  }
}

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
  gtk_window_begin_resize_drag(GTK_WINDOW(window_), *edge, 1, root_x, root_y, GDK_CURRENT_TIME);
}

void GtkNativeWindow::on_theme_setting(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  if (self->entry_.theme) return;  // a forced theme never follows the system
  const Theme theme = system_theme();
  if (theme == self->theme_) return;
  self->theme_ = theme;
  self->raise(ThemeSwitched{theme});
}

}  // namespace qelvo::shell::gtk
