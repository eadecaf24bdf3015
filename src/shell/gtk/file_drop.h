// Takes file drops away from the page: the web view never receives content
// dragged in from other programs; the shell reports the paths instead.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <vector>

#include "shell/window_change.h"

namespace qelvo::shell::gtk {

class FileDropTarget {
 public:
  using Report = std::function<void(const FileDrag&)>;

  FileDropTarget(GtkWidget* widget, Report report);
  ~FileDropTarget();
  FileDropTarget(const FileDropTarget&) = delete;
  FileDropTarget& operator=(const FileDropTarget&) = delete;

 private:
  enum class Waiting { kNothing, kHoverList, kDropList };

  static gboolean on_motion(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer self);
  static void on_leave(GtkWidget*, GdkDragContext*, guint, gpointer self);
  static gboolean on_drop(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer self);
  static void on_data(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData*, guint, guint,
                      gpointer self);
  static gboolean finish_leave(gpointer self);

  GtkWidget* widget_;
  Report report_;
  bool in_drag_ = false;
  bool has_files_ = false;
  bool dropping_ = false;
  Waiting waiting_ = Waiting::kNothing;
  guint leave_source_ = 0;
};

// "file:///tmp/a%20b" lines → "/tmp/a b"; addresses that are not local files
// are left out.
std::vector<std::string> paths_from_uri_list(const char* uri_list);

}  // namespace qelvo::shell::gtk
