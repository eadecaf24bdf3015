#include "shell/gtk/popup_window.h"

#include <optional>
#include <string>

#include "shell/gtk/downloads.h"
#include "shell/gtk/origin_strip_bar.h"
#include "shell/gtk/permission_prompt.h"
#include "shell/gtk/popup_mark.h"

namespace qelvo::shell::gtk {

namespace {

// For a page that opens a window without saying how large.
constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;

// The opener's settings, with the user agent that tells the program's
// scripts to stay out (shell/gtk/popup_mark.h). A popup's popups inherit the
// mark from it.
WebKitSettings* popup_settings(WebKitWebView* opener) {
  WebKitSettings* from = webkit_web_view_get_settings(opener);
  WebKitSettings* settings = webkit_settings_new();
  guint count = 0;
  GParamSpec** properties = g_object_class_list_properties(G_OBJECT_GET_CLASS(from), &count);
  for (guint i = 0; i < count; ++i) {
    const GParamSpec* property = properties[i];
    if ((property->flags & G_PARAM_READWRITE) != G_PARAM_READWRITE ||
        (property->flags & G_PARAM_CONSTRUCT_ONLY)) {
      continue;
    }
    GValue value = G_VALUE_INIT;
    g_value_init(&value, property->value_type);
    g_object_get_property(G_OBJECT(from), property->name, &value);
    g_object_set_property(G_OBJECT(settings), property->name, &value);
    g_value_unset(&value);
  }
  g_free(properties);
  std::string agent = webkit_settings_get_user_agent(from);
  if (!agent.ends_with(kPopupUserAgentMark)) agent += kPopupUserAgentMark;
  webkit_settings_set_user_agent(settings, agent.c_str());
  return settings;
}

}  // namespace

class PopupWindow {
 public:
  PopupWindow(Popups& owner, WebKitWebView* opener);
  ~PopupWindow();
  PopupWindow(const PopupWindow&) = delete;
  PopupWindow& operator=(const PopupWindow&) = delete;

  WebKitWebView* web_view() const { return web_view_; }

 private:
  GdkRectangle geometry() const;

  static gboolean on_created(gpointer self);
  static void on_ready_to_show(WebKitWebView*, gpointer self);
  static void on_geometry(GObject*, GParamSpec*, gpointer self);
  static void on_title(GObject*, GParamSpec*, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_process_gone(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
  static void on_page_close(WebKitWebView*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);

  Popups& owner_;
  GtkWidget* window_;
  WebKitWebView* web_view_;
  std::unique_ptr<PermissionPrompts> prompts_;
  std::unique_ptr<OriginStripBar> strip_;
  // Pending while the engine is still creating the popup (see on_geometry).
  guint creation_source_ = 0;
  std::optional<GdkRectangle> asked_;
  bool destroyed_ = false;
};

PopupWindow::PopupWindow(Popups& owner, WebKitWebView* opener) : owner_(owner) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  g_object_ref_sink(window_);
  GtkWidget* opener_window = gtk_widget_get_toplevel(GTK_WIDGET(opener));
  if (GTK_IS_WINDOW(opener_window)) {
    gtk_window_set_icon(GTK_WINDOW(window_), gtk_window_get_icon(GTK_WINDOW(opener_window)));
  }
  // Related: the same engine process and session, so window.opener works.
  WebKitSettings* settings = popup_settings(opener);
  web_view_ = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener, "settings", settings, nullptr));
  g_object_unref(settings);
  // Ours until we are gone, whatever the engine still holds it for.
  g_object_ref_sink(web_view_);
  // A popup has no address bar either: its strip always names the site.
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(column), GTK_WIDGET(web_view_), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window_), column);
  strip_ = std::make_unique<OriginStripBar>(GTK_BOX(column));
  strip_->show(origin_strip("", nullptr));

  prompts_ = std::make_unique<PermissionPrompts>(web_view_, GTK_WINDOW(window_));
  Downloads::attach(web_view_, opener);
  g_signal_connect(web_view_, "create", G_CALLBACK(Popups::on_create), &owner_);
  g_signal_connect(web_view_, "ready-to-show", G_CALLBACK(on_ready_to_show), this);
  g_signal_connect(web_view_, "close", G_CALLBACK(on_page_close), this);
  g_signal_connect(web_view_, "notify::title", G_CALLBACK(on_title), this);
  g_signal_connect(web_view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(web_view_, "web-process-terminated", G_CALLBACK(on_process_gone), this);
  g_signal_connect(webkit_web_view_get_window_properties(web_view_), "notify::geometry",
                   G_CALLBACK(on_geometry), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  // The engine fills in the window features right after the create signal,
  // within the same dispatch; anything later comes from messages that reach
  // this process only after that, and at a lower priority.
  creation_source_ = g_idle_add_full(G_PRIORITY_HIGH, on_created, this, nullptr);
}

PopupWindow::~PopupWindow() {
  if (creation_source_) g_source_remove(creation_source_);
  prompts_.reset();
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_window_properties(web_view_), this);
  g_signal_handlers_disconnect_by_data(web_view_, this);
  g_signal_handlers_disconnect_by_data(web_view_, &owner_);
  g_signal_handlers_disconnect_by_data(window_, this);
  if (!destroyed_) gtk_widget_destroy(window_);
  g_object_unref(web_view_);
  g_object_unref(window_);
}

GdkRectangle PopupWindow::geometry() const {
  GdkRectangle geometry{};
  webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(web_view_),
                                        &geometry);
  return geometry;
}

gboolean PopupWindow::on_created(gpointer data) {
  auto* self = static_cast<PopupWindow*>(data);
  self->creation_source_ = 0;
  return G_SOURCE_REMOVE;
}

void PopupWindow::on_ready_to_show(WebKitWebView*, gpointer data) {
  auto* self = static_cast<PopupWindow*>(data);
  // The size asked for is the size of the page; the strip comes on top.
  const GdkRectangle asked = self->asked_.value_or(GdkRectangle{});
  const int strip = self->strip_->natural_height();
  gtk_window_set_default_size(GTK_WINDOW(self->window_),
                              asked.width > 0 ? asked.width : kDefaultWidth,
                              (asked.height > 0 ? asked.height : kDefaultHeight) + strip);
  if (asked.x != 0 || asked.y != 0) gtk_window_move(GTK_WINDOW(self->window_), asked.x, asked.y);
  gtk_widget_show_all(self->window_);
  gtk_widget_grab_focus(GTK_WIDGET(self->web_view_));
}

void PopupWindow::on_geometry(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<PopupWindow*>(data);
  // The engine fills in the window features while the popup is being
  // created, and then sets a frame of its own: 100 by 100 for a page that
  // asked for no size. Only the first is what the page asked for.
  if (self->creation_source_) {
    self->asked_ = self->geometry();
    return;
  }
  // Later: window.resizeTo and moveTo from the popup's page.
  if (!gtk_widget_get_visible(self->window_)) return;
  const GdkRectangle frame = self->geometry();
  if (frame.width > 0 && frame.height > 0) {
    gtk_window_resize(GTK_WINDOW(self->window_), frame.width, frame.height);
  }
  gtk_window_move(GTK_WINDOW(self->window_), frame.x, frame.y);
}

void PopupWindow::on_title(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<PopupWindow*>(data);
  const gchar* title = webkit_web_view_get_title(self->web_view_);
  gtk_window_set_title(GTK_WINDOW(self->window_), title ? title : "");
}

void PopupWindow::on_load_changed(WebKitWebView* web_view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  const gchar* uri = webkit_web_view_get_uri(web_view);
  static_cast<PopupWindow*>(data)->strip_->show(origin_strip(uri ? uri : "", nullptr));
}

void PopupWindow::on_process_gone(WebKitWebView*, WebKitWebProcessTerminationReason,
                                  gpointer data) {
  // The popup's page died with the process it shares with its opener, and
  // nothing of it can come back: a sign-in or a payment starts over from the
  // service, which the main window loads again. A window left blank would
  // only wait to be closed by hand.
  auto* self = static_cast<PopupWindow*>(data);
  if (!self->destroyed_) gtk_widget_destroy(self->window_);
}

void PopupWindow::on_page_close(WebKitWebView*, gpointer data) {
  auto* self = static_cast<PopupWindow*>(data);
  if (!self->destroyed_) gtk_widget_destroy(self->window_);
}

void PopupWindow::on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<PopupWindow*>(data);
  self->destroyed_ = true;
  self->prompts_.reset();
  self->owner_.closed(self);
}

Popups::Popups(WebKitWebView* opener) : opener_(opener) {
  g_object_ref(opener_);
  g_signal_connect(opener_, "create", G_CALLBACK(on_create), this);
}

Popups::~Popups() {
  g_signal_handlers_disconnect_by_data(opener_, this);
  if (forget_source_) g_source_remove(forget_source_);
  // Popups go with the window that owns them. Taken out of the list first:
  // each one's destruction reports back to closed().
  auto open = std::move(open_);
  open.clear();
  closed_.clear();
  g_object_unref(opener_);
}

GtkWidget* Popups::on_create(WebKitWebView* opener, WebKitNavigationAction*, gpointer data) {
  auto* self = static_cast<Popups*>(data);
  self->open_.push_back(std::make_unique<PopupWindow>(*self, opener));
  return GTK_WIDGET(self->open_.back()->web_view());
}

void Popups::closed(PopupWindow* popup) {
  for (auto it = open_.begin(); it != open_.end(); ++it) {
    if (it->get() != popup) continue;
    // We are inside the popup's own destroy signal: free it afterwards.
    closed_.splice(closed_.end(), open_, it);
    if (!forget_source_) forget_source_ = g_idle_add(forget_closed, this);
    return;
  }
}

gboolean Popups::forget_closed(gpointer data) {
  auto* self = static_cast<Popups*>(data);
  self->forget_source_ = 0;
  self->closed_.clear();
  return G_SOURCE_REMOVE;
}

}  // namespace qelvo::shell::gtk
