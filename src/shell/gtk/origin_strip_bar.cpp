#include "shell/gtk/origin_strip_bar.h"

namespace qelvo::shell::gtk {

OriginStripBar::OriginStripBar(GtkBox* column, std::function<void()> back)
    : column_(column), back_(std::move(back)) {}

OriginStripBar::~OriginStripBar() {
  if (!box_) return;
  // The button may outlive us among the window's widgets until they go.
  GList* children = gtk_container_get_children(GTK_CONTAINER(box_));
  for (GList* child = children; child; child = child->next) {
    g_signal_handlers_disconnect_by_data(child->data, this);
  }
  g_list_free(children);
  g_object_unref(box_);
}

void OriginStripBar::build() {
  box_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  g_object_ref_sink(box_);
  gtk_widget_set_name(box_, "qelvo-origin-strip");
  gtk_container_set_border_width(GTK_CONTAINER(box_), 4);
  warning_ = gtk_label_new(words::tr(strip_words::kNotSecure).c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(warning_), "warning");
  gtk_widget_set_no_show_all(warning_, TRUE);
  origin_ = gtk_label_new("");
  // What tells a look-alike from the real site is the end of its host
  // ("chat.qelvo.example.attacker.test"): cut from the start, and let the
  // user select it to see or copy it whole.
  gtk_label_set_ellipsize(GTK_LABEL(origin_), PANGO_ELLIPSIZE_START);
  gtk_label_set_selectable(GTK_LABEL(origin_), TRUE);
  gtk_widget_set_can_focus(origin_, FALSE);
  gtk_label_set_xalign(GTK_LABEL(origin_), 0);
  gtk_box_pack_start(GTK_BOX(box_), warning_, FALSE, FALSE, 4);
  gtk_box_pack_start(GTK_BOX(box_), origin_, TRUE, TRUE, 0);
  if (back_) {
    GtkWidget* button = gtk_button_new_with_label(words::tr(strip_words::kBackToService).c_str());
    g_signal_connect(button, "clicked", G_CALLBACK(on_back), this);
    gtk_box_pack_end(GTK_BOX(box_), button, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(box_);
  // The window's own show_all must leave the strip as show() set it.
  gtk_widget_set_no_show_all(box_, TRUE);
  gtk_box_pack_start(column_, box_, FALSE, FALSE, 0);
  gtk_box_reorder_child(column_, box_, 0);
}

void OriginStripBar::show(const std::optional<StripText>& text) {
  if (!text) {
    if (box_) gtk_widget_hide(box_);
    return;
  }
  if (!box_) build();
  gtk_label_set_text(GTK_LABEL(origin_), text->origin.c_str());
  gtk_widget_set_visible(warning_, text->not_secure);
  gtk_widget_show(box_);
}

int OriginStripBar::natural_height() const {
  if (!box_ || !gtk_widget_get_visible(box_)) return 0;
  int height = 0;
  gtk_widget_get_preferred_height(box_, nullptr, &height);
  return height;
}

void OriginStripBar::on_back(GtkButton*, gpointer self) {
  static_cast<OriginStripBar*>(self)->back_();
}

}  // namespace qelvo::shell::gtk
