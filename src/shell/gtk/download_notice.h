// The in-window notice that tells the user a download is running (with
// Cancel), was saved (and where) or failed: a small bar over the bottom of
// the page that goes by itself once the download is over.
//
// There is no notification daemon to count on, and a dialog would stop the
// user for something that needs no answer; GTK's in-app notification is the
// quietest place that is still seen.
#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace qelvo::shell::gtk {

class DownloadNotice {
 public:
  // Over the web view in `overlay`. Its widgets are made for the first
  // download: most windows never see one.
  explicit DownloadNotice(GtkOverlay* overlay);
  ~DownloadNotice();
  DownloadNotice(const DownloadNotice&) = delete;
  DownloadNotice& operator=(const DownloadNotice&) = delete;

  // `fraction` done, from 0 to 1; `cancel` stops the download. Stays up
  // until the download is saved or has failed.
  void progress(const std::string& name, double fraction, std::function<void()> cancel);
  void saved(const std::filesystem::path& file);
  void failed(const std::string& name, const std::string& cause);

 private:
  void build();
  void show(const std::string& text, std::optional<std::filesystem::path> folder);
  void hide();
  static gboolean on_timeout(gpointer self);
  static void on_show_folder(GtkButton*, gpointer self);
  static void on_cancel(GtkButton*, gpointer self);
  static void on_dismiss(GtkButton*, gpointer self);

  GtkOverlay* overlay_;
  GtkWidget* revealer_ = nullptr;  // our reference, once built
  GtkWidget* label_ = nullptr;
  GtkWidget* show_folder_ = nullptr;
  GtkWidget* cancel_ = nullptr;
  GtkWidget* dismiss_ = nullptr;
  std::optional<std::filesystem::path> folder_;
  std::function<void()> cancel_download_;
  guint timeout_ = 0;
};

}  // namespace qelvo::shell::gtk
