#include "shell/gtk/find_bar.h"

#include <gdk/gdkkeysyms.h>

#include "shell/words.h"

namespace qelvo::shell::gtk {

namespace {

// Counting goes through the whole page for every letter typed; past this
// many the exact number helps nobody.
constexpr guint kCountLimit = 1000;

constexpr auto kFindOptions = static_cast<WebKitFindOptions>(WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE |
                                                             WEBKIT_FIND_OPTIONS_WRAP_AROUND);

// `name` is what a screen reader says for the button; without it, it says
// the icon's name ("Up", "Down").
GtkWidget* icon_button(const char* icon, const std::string& name, const std::string& tooltip) {
  GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_BUTTON);
  gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
  gtk_widget_set_tooltip_text(button, tooltip.c_str());
  atk_object_set_name(gtk_widget_get_accessible(button), name.c_str());
  // A click must not take the keyboard from the entry.
  gtk_widget_set_can_focus(button, FALSE);
  return button;
}

}  // namespace

std::string match_count_text(guint count, guint limit) {
  using words::fill, words::tr, words::tr_n;
  if (count == 0) return tr("No matches");
  if (count > limit) {
    return fill(tr_n("More than {count} match", "More than {count} matches", limit),
                {{"count", std::to_string(limit)}});
  }
  return fill(tr_n("{count} match", "{count} matches", count), {{"count", std::to_string(count)}});
}

FindBar::FindBar(WebKitWebView* web_view, GtkOverlay* overlay,
                 std::function<void(GtkWidget* entry)> entry_made)
    : web_view_(WEBKIT_WEB_VIEW(g_object_ref(web_view))),
      finder_(webkit_web_view_get_find_controller(web_view)),
      overlay_(overlay),
      entry_made_(std::move(entry_made)) {
  g_signal_connect(finder_, "counted-matches", G_CALLBACK(on_counted), this);
  g_signal_connect(finder_, "failed-to-find-text", G_CALLBACK(on_not_found), this);
  // From the start, not from the first Ctrl+F: the bar must know which site
  // the shown document is of.
  g_signal_connect(web_view_, "load-changed", G_CALLBACK(on_load_changed), this);
}

void FindBar::build() {
  revealer_ = GTK_WIDGET(g_object_ref_sink(gtk_revealer_new()));
  gtk_widget_set_halign(revealer_, GTK_ALIGN_END);
  gtk_widget_set_valign(revealer_, GTK_ALIGN_START);
  gtk_widget_set_margin_end(revealer_, 16);

  GtkWidget* frame = gtk_frame_new(nullptr);
  // The theme's window colour: without it the page shows through.
  gtk_style_context_add_class(gtk_widget_get_style_context(frame), "background");
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_container_set_border_width(GTK_CONTAINER(box), 6);
  entry_ = gtk_search_entry_new();
  gtk_entry_set_width_chars(GTK_ENTRY(entry_), 24);
  count_ = gtk_label_new(nullptr);
  gtk_label_set_width_chars(GTK_LABEL(count_), 12);
  atk_object_set_name(gtk_widget_get_accessible(entry_), words::tr("Find in page").c_str());
  previous_ = icon_button("go-up-symbolic", words::tr("Previous match"),
                          words::tr("Previous match (Shift+Enter)"));
  next_ = icon_button("go-down-symbolic", words::tr("Next match"), words::tr("Next match (Enter)"));
  close_ = icon_button("window-close-symbolic", words::tr("Close find bar"),
                       words::tr("Close (Escape)"));
  gtk_box_pack_start(GTK_BOX(box), entry_, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box), count_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), previous_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), next_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), close_, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(frame), box);
  gtk_container_add(GTK_CONTAINER(revealer_), frame);
  gtk_widget_show_all(revealer_);
  gtk_revealer_set_reveal_child(GTK_REVEALER(revealer_), FALSE);
  gtk_overlay_add_overlay(overlay_, revealer_);

  g_signal_connect(entry_, "search-changed", G_CALLBACK(on_search_changed), this);
  g_signal_connect(entry_, "activate", G_CALLBACK(on_activate), this);
  g_signal_connect(entry_, "stop-search", G_CALLBACK(on_stop), this);
  g_signal_connect_swapped(entry_, "next-match", G_CALLBACK(on_next), this);
  g_signal_connect_swapped(entry_, "previous-match", G_CALLBACK(on_previous), this);
  g_signal_connect(entry_, "key-press-event", G_CALLBACK(on_entry_key), this);
  g_signal_connect_swapped(next_, "clicked", G_CALLBACK(on_next), this);
  g_signal_connect_swapped(previous_, "clicked", G_CALLBACK(on_previous), this);
  g_signal_connect_swapped(close_, "clicked",
                           G_CALLBACK(+[](gpointer self) { static_cast<FindBar*>(self)->close(); }),
                           this);
  if (entry_made_) entry_made_(entry_);
}

FindBar::~FindBar() {
  if (revealer_) {
    for (GtkWidget* widget : {entry_, next_, previous_, close_}) {
      g_signal_handlers_disconnect_by_data(widget, this);
    }
    g_object_unref(revealer_);
  }
  g_signal_handlers_disconnect_by_data(finder_, this);
  g_signal_handlers_disconnect_by_data(web_view_, this);
  g_object_unref(web_view_);
}

bool FindBar::is_open() const {
  return revealer_ && gtk_revealer_get_reveal_child(GTK_REVEALER(revealer_));
}

void FindBar::open() {
  if (!revealer_) build();
  gtk_revealer_set_reveal_child(GTK_REVEALER(revealer_), TRUE);
  // The entry of a bar never shown has no window until the next redraw, and
  // GTK drops the keys it is given until then: those typed right after
  // Ctrl+F.
  gtk_widget_realize(entry_);
  // Selects what the entry holds, so typing replaces it.
  gtk_widget_grab_focus(entry_);
  find();
}

void FindBar::close() {
  if (!is_open()) return;
  gtk_revealer_set_reveal_child(GTK_REVEALER(revealer_), FALSE);
  webkit_find_controller_search_finish(finder_);
  gtk_label_set_text(GTK_LABEL(count_), "");
  gtk_widget_grab_focus(GTK_WIDGET(web_view_));
}

void FindBar::next() {
  if (!is_open()) {
    open();
  } else if (*gtk_entry_get_text(GTK_ENTRY(entry_))) {
    webkit_find_controller_search_next(finder_);
  }
}

void FindBar::previous() {
  if (!is_open()) {
    open();
  } else if (*gtk_entry_get_text(GTK_ENTRY(entry_))) {
    webkit_find_controller_search_previous(finder_);
  }
}

void FindBar::find() {
  const gchar* text = gtk_entry_get_text(GTK_ENTRY(entry_));
  if (!*text) {
    webkit_find_controller_search_finish(finder_);
    gtk_label_set_text(GTK_LABEL(count_), "");
    return;
  }
  webkit_find_controller_search(finder_, text, kFindOptions, kCountLimit);
  webkit_find_controller_count_matches(finder_, text, kFindOptions, kCountLimit);
}

void FindBar::show_count(guint count) {
  // A count that comes in after the bar was closed, or the entry emptied,
  // is of a search nobody looks at any more.
  if (!is_open() || !*gtk_entry_get_text(GTK_ENTRY(entry_))) return;
  gtk_label_set_text(GTK_LABEL(count_), match_count_text(count, kCountLimit).c_str());
}

void FindBar::on_search_changed(GtkSearchEntry*, gpointer self) {
  static_cast<FindBar*>(self)->find();
}

void FindBar::on_activate(GtkEntry*, gpointer self) {
  static_cast<FindBar*>(self)->next();
}

void FindBar::on_stop(GtkSearchEntry*, gpointer self) {
  static_cast<FindBar*>(self)->close();
}

void FindBar::on_next(gpointer self) {
  static_cast<FindBar*>(self)->next();
}

void FindBar::on_previous(gpointer self) {
  static_cast<FindBar*>(self)->previous();
}

gboolean FindBar::on_entry_key(GtkWidget*, GdkEventKey* event, gpointer self) {
  // The entry activates on Enter whatever the modifiers; Shift+Enter goes
  // back instead.
  const bool enter = event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter ||
                     event->keyval == GDK_KEY_ISO_Enter;
  if (!enter || !(event->state & GDK_SHIFT_MASK)) return FALSE;
  static_cast<FindBar*>(self)->previous();
  return TRUE;
}

void FindBar::on_counted(WebKitFindController*, guint count, gpointer self) {
  static_cast<FindBar*>(self)->show_count(count);
}

void FindBar::on_not_found(WebKitFindController*, gpointer self) {
  static_cast<FindBar*>(self)->show_count(0);
}

void FindBar::on_load_changed(WebKitWebView* web_view, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<FindBar*>(data);
  if (event == WEBKIT_LOAD_COMMITTED) {
    // A page reads each search through its selection: what the user looked
    // for on one site is not handed to another.
    const gchar* uri = webkit_web_view_get_uri(web_view);
    const auto origin = url::parse(uri ? uri : "");
    const bool same_site = origin && self->origin_ && url::same_origin(*origin, *self->origin_);
    self->origin_ = origin ? std::optional<url::Url>(*origin) : std::nullopt;
    if (!same_site && self->entry_) {
      self->close();
      gtk_entry_set_text(GTK_ENTRY(self->entry_), "");
    }
  } else if (event == WEBKIT_LOAD_FINISHED && self->is_open()) {
    // Another document of the same site: what the bar found was in the one
    // before.
    self->find();
  }
}

}  // namespace qelvo::shell::gtk
