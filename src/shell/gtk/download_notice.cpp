/*
 * Drives a single bar in a GtkOverlay through two states. While a download runs, progress()
 * rewrites the label, offers Cancel and holds the bar open with no timer. saved() and failed() end
 * that state through show(), which drops the cancel function and starts the timeout that leads to
 * hide(). The label, folder and cancel function are shared between downloads, so the latest call
 * replaces what an earlier one showed. Callbacks receive the raw object pointer, so the timer and
 * the button handlers must not outlive the object.
 */
#include "shell/gtk/download_notice.h"

#include <algorithm>

#include "shell/words.h"

namespace qelvo::shell::gtk {

namespace {

constexpr guint kShownSeconds = 8;

// "/home/ann/Downloads" → "~/Downloads": the form users know their folders by.
std::string folder_for_people(const std::filesystem::path& folder) {
  const std::string text = folder.string();
  const std::string home = g_get_home_dir();
  // The character after the prefix must end a path component: with home "/home/ann",
  // "/home/anna/x" stays whole, while "/home/ann" itself becomes "~".
  if (!home.empty() && text.starts_with(home) &&
      (text.size() == home.size() || text[home.size()] == '/')) {
    return "~" + text.substr(home.size());
  }
  return text;
}

}  // namespace

DownloadNotice::DownloadNotice(GtkOverlay* overlay) : overlay_(overlay) {}

// Runs once, from the first progress() or show(); until then revealer_ is null, which hide() and
// the destructor check before touching a widget.
void DownloadNotice::build() {
  revealer_ = gtk_revealer_new();
  // Takes over the floating reference, so the overlay adds one of its own later and this one is
  // left for the destructor to release.
  g_object_ref_sink(revealer_);
  gtk_widget_set_halign(revealer_, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(revealer_, GTK_ALIGN_END);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_style_context_add_class(gtk_widget_get_style_context(box), "app-notification");
  label_ = gtk_label_new(nullptr);
  // A long text loses its middle, which keeps the opening words and the percentage or folder at
  // the end readable.
  gtk_label_set_ellipsize(GTK_LABEL(label_), PANGO_ELLIPSIZE_MIDDLE);
  gtk_label_set_max_width_chars(GTK_LABEL(label_), 60);
  show_folder_ = gtk_button_new_with_label(words::tr("Show in Folder").c_str());
  // Alt+C reaches it from the keyboard while the page keeps the focus; the
  // mnemonic is live only while a download runs.
  cancel_ = gtk_button_new_with_mnemonic(words::tr("_Cancel").c_str());
  dismiss_ = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_BUTTON);
  gtk_button_set_relief(GTK_BUTTON(dismiss_), GTK_RELIEF_NONE);
  // Said by a screen reader in place of the icon's name.
  atk_object_set_name(gtk_widget_get_accessible(dismiss_), words::tr("Dismiss").c_str());
  gtk_widget_set_tooltip_text(dismiss_, words::tr("Dismiss").c_str());
  // The page keeps the keyboard: a notice must not take it away.
  gtk_widget_set_can_focus(show_folder_, FALSE);
  gtk_widget_set_can_focus(cancel_, FALSE);
  gtk_widget_set_can_focus(dismiss_, FALSE);
  gtk_box_pack_start(GTK_BOX(box), label_, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box), show_folder_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), cancel_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), dismiss_, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(revealer_), box);
  // Marks every button visible, so it has to come before progress() and show() hide those that do
  // not apply.
  gtk_widget_show_all(revealer_);
  gtk_revealer_set_reveal_child(GTK_REVEALER(revealer_), FALSE);

  g_signal_connect(show_folder_, "clicked", G_CALLBACK(on_show_folder), this);
  g_signal_connect(cancel_, "clicked", G_CALLBACK(on_cancel), this);
  g_signal_connect(dismiss_, "clicked", G_CALLBACK(on_dismiss), this);
  gtk_overlay_add_overlay(overlay_, revealer_);
}

DownloadNotice::~DownloadNotice() {
  if (timeout_) g_source_remove(timeout_);
  if (!revealer_) return;
  g_signal_handlers_disconnect_by_data(show_folder_, this);
  g_signal_handlers_disconnect_by_data(cancel_, this);
  g_signal_handlers_disconnect_by_data(dismiss_, this);
  g_object_unref(revealer_);
}

void DownloadNotice::progress(const std::string& name, double fraction,
                              std::function<void()> cancel) {
  // Rounds down: 0.999 gives 99, and 100 appears only once the fraction reaches 1.
  const int percent = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100);
  const std::string text =
      words::fill(words::tr("Downloading \xE2\x80\x9C{name}\xE2\x80\x9D, {percent}%"),
                  {{"name", name}, {"percent", std::to_string(percent)}});
  if (!revealer_) build();
  gtk_label_set_text(GTK_LABEL(label_), text.c_str());
  folder_.reset();
  cancel_download_ = std::move(cancel);
  gtk_widget_set_visible(show_folder_, FALSE);
  gtk_widget_set_visible(cancel_, TRUE);
  gtk_revealer_set_reveal_child(GTK_REVEALER(revealer_), TRUE);
  // Up while the download runs: its end replaces it.
  if (timeout_) g_source_remove(timeout_);
  timeout_ = 0;
}

void DownloadNotice::saved(const std::filesystem::path& file) {
  show(words::fill(
           words::tr("Saved \xE2\x80\x9C{name}\xE2\x80\x9D in {folder}"),
           {{"name", file.filename().string()}, {"folder", folder_for_people(file.parent_path())}}),
       file.parent_path());
}

void DownloadNotice::failed(const std::string& name, const std::string& cause) {
  show(words::fill(words::tr("Could not download \xE2\x80\x9C{name}\xE2\x80\x9D: {reason}"),
                   {{"name", name}, {"reason", cause}}),
       std::nullopt);
}

void DownloadNotice::show(const std::string& text, std::optional<std::filesystem::path> folder) {
  if (!revealer_) build();
  gtk_label_set_text(GTK_LABEL(label_), text.c_str());
  folder_ = std::move(folder);
  cancel_download_ = nullptr;
  // Only saved() passes a folder, so a failure shows neither this button nor Cancel.
  gtk_widget_set_visible(show_folder_, folder_.has_value());
  gtk_widget_set_visible(cancel_, FALSE);
  gtk_revealer_set_reveal_child(GTK_REVEALER(revealer_), TRUE);
  // A newer notice gets its own full time.
  if (timeout_) g_source_remove(timeout_);
  timeout_ = g_timeout_add_seconds(kShownSeconds, on_timeout, this);
}

// Closes the bar without stopping anything: a running download goes on, and its next progress()
// reveals the bar again.
void DownloadNotice::hide() {
  if (timeout_) g_source_remove(timeout_);
  timeout_ = 0;
  if (revealer_) gtk_revealer_set_reveal_child(GTK_REVEALER(revealer_), FALSE);
}

gboolean DownloadNotice::on_timeout(gpointer data) {
  auto* self = static_cast<DownloadNotice*>(data);
  // The source that is firing ends through the return value, so its id is cleared before hide()
  // could try to remove it.
  self->timeout_ = 0;
  self->hide();
  return G_SOURCE_REMOVE;
}

void DownloadNotice::on_show_folder(GtkButton*, gpointer data) {
  auto* self = static_cast<DownloadNotice*>(data);
  if (self->folder_) {
    gchar* uri = g_filename_to_uri(self->folder_->c_str(), nullptr, nullptr);
    // A launch error is ignored, and the bar closes whether or not a file manager opened.
    if (uri) g_app_info_launch_default_for_uri(uri, nullptr, nullptr);
    g_free(uri);
  }
  self->hide();
}

void DownloadNotice::on_cancel(GtkButton*, gpointer data) {
  auto* self = static_cast<DownloadNotice*>(data);
  // The download's end shows next, and replaces this.
  if (auto cancel = std::move(self->cancel_download_)) cancel();
}

void DownloadNotice::on_dismiss(GtkButton*, gpointer data) {
  static_cast<DownloadNotice*>(data)->hide();
}

}  // namespace qelvo::shell::gtk
