/*
 * Intercepts the drag signals of a widget and turns them into `FileDrag` reports carrying local
 * paths. The first motion of a drag asks the source for its file list, and a drop asks again; both
 * answers come back through `on_data`, which tells them apart by `waiting_`. A leave is settled
 * only in an idle callback, because a drop may follow it at once. `in_drag_` spans one drag from
 * first motion to cancel or drop, so its resets decide when the next drag is noticed.
 */
#include "shell/gtk/file_drop.h"

namespace qelvo::shell::gtk {

namespace {

GdkAtom uri_list_atom() {
  return gdk_atom_intern_static_string("text/uri-list");
}

bool offers_files(GdkDragContext* context) {
  // The list belongs to the context and is not freed here.
  for (GList* target = gdk_drag_context_list_targets(context); target; target = target->next) {
    if (GDK_POINTER_TO_ATOM(target->data) == uri_list_atom()) return true;
  }
  return false;
}

}  // namespace

// A null list gives no paths, which lets `on_data` pass on a selection that held nothing.
std::vector<std::string> paths_from_uri_list(const char* uri_list) {
  std::vector<std::string> paths;
  if (!uri_list) return paths;
  gchar** uris = g_uri_list_extract_uris(uri_list);
  for (gchar** uri = uris; uri && *uri; ++uri) {
    if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
      paths.emplace_back(path);
      g_free(path);
    }
  }
  g_strfreev(uris);
  return paths;
}

FileDropTarget::FileDropTarget(GtkWidget* widget, Report report)
    : widget_(widget), report_(std::move(report)) {
  // Connected handlers run before the web view's own and stop the signal,
  // so the page never sees the drag.
  g_signal_connect(widget_, "drag-motion", G_CALLBACK(on_motion), this);
  g_signal_connect(widget_, "drag-leave", G_CALLBACK(on_leave), this);
  g_signal_connect(widget_, "drag-drop", G_CALLBACK(on_drop), this);
  g_signal_connect(widget_, "drag-data-received", G_CALLBACK(on_data), this);
}

FileDropTarget::~FileDropTarget() {
  // The idle callback carries `this`, so a leave still pending must not outlive the object.
  if (leave_source_) g_source_remove(leave_source_);
  g_signal_handlers_disconnect_by_data(widget_, this);
}

gboolean FileDropTarget::on_motion(GtkWidget* widget, GdkDragContext* context, gint, gint,
                                   guint time, gpointer data) {
  auto* self = static_cast<FileDropTarget*>(data);
  g_signal_stop_emission_by_name(widget, "drag-motion");
  // Motion comes again and again while the pointer moves; only the first one of a drag asks for
  // the list or reports.
  if (!self->in_drag_) {
    self->in_drag_ = true;
    self->dropping_ = false;
    self->has_files_ = offers_files(context);
    if (self->has_files_) {
      // Set before the request, since `on_data` reads it to know which question is being answered.
      self->waiting_ = Waiting::kHoverList;
      gtk_drag_get_data(widget, context, uri_list_atom(), time);
    } else {
      self->report_(FileDrag{FilesOver{}});
    }
  }
  // Each motion needs its own answer to the source; an action of 0 refuses the drop here.
  gdk_drag_status(context, self->has_files_ ? GDK_ACTION_COPY : static_cast<GdkDragAction>(0),
                  time);
  return TRUE;
}

void FileDropTarget::on_leave(GtkWidget* widget, GdkDragContext*, guint, gpointer data) {
  auto* self = static_cast<FileDropTarget*>(data);
  g_signal_stop_emission_by_name(widget, "drag-leave");
  // GTK says "leave" right before "drop" too; decide once the drop had its
  // chance to arrive.
  if (!self->leave_source_) self->leave_source_ = g_idle_add(finish_leave, self);
}

gboolean FileDropTarget::finish_leave(gpointer data) {
  auto* self = static_cast<FileDropTarget*>(data);
  // The source ends with this call, so its id is cleared before the destructor could try to remove
  // it.
  self->leave_source_ = 0;
  // Once a drop has begun, ending the drag is left to `on_drop` or `on_data`, and no cancel is
  // reported.
  if (self->in_drag_ && !self->dropping_) {
    self->in_drag_ = false;
    if (self->has_files_) self->report_(FileDrag{DragCancelled{}});
  }
  return G_SOURCE_REMOVE;
}

gboolean FileDropTarget::on_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time,
                                 gpointer data) {
  auto* self = static_cast<FileDropTarget*>(data);
  g_signal_stop_emission_by_name(widget, "drag-drop");
  // Must be set before control returns to the main loop, where the pending `finish_leave` would
  // otherwise report a cancel.
  self->dropping_ = true;
  if (offers_files(context)) {
    self->waiting_ = Waiting::kDropList;
    gtk_drag_get_data(widget, context, uri_list_atom(), time);
  } else {
    // No data will be asked for, so the drag is ended here, as failed, with an empty list of
    // paths.
    self->in_drag_ = false;
    gtk_drag_finish(context, FALSE, FALSE, time);
    self->report_(FileDrag{FilesDropped{}});
  }
  return TRUE;
}

void FileDropTarget::on_data(GtkWidget* widget, GdkDragContext* context, gint, gint,
                             GtkSelectionData* selection, guint, guint time, gpointer data) {
  auto* self = static_cast<FileDropTarget*>(data);
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  const Waiting waiting = self->waiting_;
  // Cleared on reading, so data that arrives without a new request is reported to nobody.
  self->waiting_ = Waiting::kNothing;
  gchar* text = reinterpret_cast<gchar*>(gtk_selection_data_get_text(selection));
  // When GTK has no text form of the selection, the raw bytes are copied by length, which also
  // adds the terminating zero the parser needs.
  if (!text) {
    const guchar* raw = gtk_selection_data_get_data(selection);
    const gint length = gtk_selection_data_get_length(selection);
    if (raw && length > 0) text = g_strndup(reinterpret_cast<const gchar*>(raw), length);
  }
  auto paths = paths_from_uri_list(text);
  g_free(text);

  if (waiting == Waiting::kHoverList) {
    self->report_(FileDrag{FilesOver{std::move(paths)}});
  } else if (waiting == Waiting::kDropList) {
    self->in_drag_ = false;
    // The second flag is FALSE so that the source is not asked to delete the files, as it would be
    // after a move.
    gtk_drag_finish(context, TRUE, FALSE, time);
    self->report_(FileDrag{FilesDropped{std::move(paths)}});
  }
}

}  // namespace qelvo::shell::gtk
