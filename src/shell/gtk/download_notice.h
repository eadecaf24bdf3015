// The in-window notice that tells the user a download was saved (and where)
// or failed: a small bar over the bottom of the page that goes by itself.
//
// There is no notification daemon to count on, and a dialog would stop the
// user for something that needs no answer; GTK's in-app notification is the
// quietest place that is still seen.
#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <optional>
#include <string>

namespace qelvo::shell::gtk {

class DownloadNotice {
 public:
  DownloadNotice();
  ~DownloadNotice();
  DownloadNotice(const DownloadNotice&) = delete;
  DownloadNotice& operator=(const DownloadNotice&) = delete;

  // To be put over the web view in an overlay.
  GtkWidget* widget() const { return revealer_; }

  void saved(const std::filesystem::path& file);
  void failed(const std::string& name, const std::string& cause);

 private:
  void show(const std::string& text, std::optional<std::filesystem::path> folder);
  void hide();
  static gboolean on_timeout(gpointer self);
  static void on_show_folder(GtkButton*, gpointer self);
  static void on_dismiss(GtkButton*, gpointer self);

  GtkWidget* revealer_ = nullptr;
  GtkWidget* label_ = nullptr;
  GtkWidget* show_folder_ = nullptr;
  GtkWidget* dismiss_ = nullptr;
  std::optional<std::filesystem::path> folder_;
  guint timeout_ = 0;
};

}  // namespace qelvo::shell::gtk
