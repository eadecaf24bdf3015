#include "shell/gtk/downloads.h"

#include <glib/gstdio.h>

#include <string>
#include <system_error>

#include "shell/gtk/download_names.h"
#include "shell/gtk/download_notice.h"

namespace qelvo::shell::gtk {

namespace {

// The XDG download folder, or ~/Downloads when the user has none set.
std::filesystem::path download_folder() {
  if (const gchar* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) return folder;
  return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  // The engine's own rule would drop a type it cannot show without a word.
  if (webkit_response_policy_decision_is_mime_type_supported(response_decision)) return FALSE;
  webkit_policy_decision_download(decision);
  return TRUE;
}

}  // namespace

Downloads::Downloads(WebKitWebContext* context, DownloadNotice& notice)
    : context_(context), notice_(notice) {
  g_object_ref(context_);
  g_signal_connect(context_, "download-started", G_CALLBACK(on_started), this);
}

Downloads::~Downloads() {
  g_signal_handlers_disconnect_by_data(context_, this);
  for (auto& [download, running] : running_) {
    g_signal_handlers_disconnect_by_data(download, this);
    g_object_unref(download);
  }
  g_object_unref(context_);
}

void Downloads::save_unshowable_responses(WebKitWebView* web_view) {
  g_signal_connect(web_view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
}

void Downloads::on_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  auto* self = static_cast<Downloads*>(data);
  g_object_ref(download);
  self->running_[download] = Running{};
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), self);
  g_signal_connect(download, "created-destination", G_CALLBACK(on_created_destination), self);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), self);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), self);
}

gboolean Downloads::on_decide_destination(WebKitDownload* download, gchar* suggested,
                                          gpointer data) {
  auto* self = static_cast<Downloads*>(data);
  const std::string name = safe_download_name(suggested ? suggested : "");
  const auto folder = download_folder();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  const auto path = free_download_path(folder, name, [self](const std::filesystem::path& path) {
    std::error_code ignored;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ignored))) return true;
    for (const auto& [other, running] : self->running_) {
      if (running.path == path) return true;
    }
    return false;
  });
  gchar* uri = path.empty() ? nullptr : g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri) {
    // Cancelling reports the failure through on_failed.
    self->running_[download].path = folder / name;
    webkit_download_cancel(download);
    return TRUE;
  }
  self->running_[download].path = path;
  // Should the name be taken after all, the engine fails the download
  // rather than write over the file.
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, uri);
  g_free(uri);
  return TRUE;
}

void Downloads::on_created_destination(WebKitDownload* download, gchar*, gpointer data) {
  static_cast<Downloads*>(data)->running_[download].created = true;
}

void Downloads::on_failed(WebKitDownload* download, GError* error, gpointer data) {
  auto* self = static_cast<Downloads*>(data);
  Running& running = self->running_[download];
  running.failed = true;
  // The engine writes straight into the file and leaves what it got when the
  // download breaks off. Only a file it created is removed: a name that was
  // taken after all belongs to someone else.
  if (running.created && !running.path.empty()) g_remove(running.path.c_str());
  const std::string name =
      running.path.empty() ? std::string("download") : running.path.filename().string();
  self->notice_.failed(name, error && error->message ? error->message : "unknown error");
}

void Downloads::on_finished(WebKitDownload* download, gpointer data) {
  // "finished" follows "failed" too; only a download that did not fail was
  // saved.
  auto* self = static_cast<Downloads*>(data);
  const Running& running = self->running_[download];
  if (!running.failed && !running.path.empty()) {
    // A connection that closes early ends the download as if it were whole;
    // the length the server promised says otherwise.
    WebKitURIResponse* response = webkit_download_get_response(download);
    const guint64 promised = response ? webkit_uri_response_get_content_length(response) : 0;
    if (promised > 0 && webkit_download_get_received_data_length(download) < promised) {
      g_remove(running.path.c_str());
      self->notice_.failed(running.path.filename().string(), "the connection was closed early");
    } else {
      self->notice_.saved(running.path);
      gchar* uri = g_filename_to_uri(running.path.c_str(), nullptr, nullptr);
      if (uri) gtk_recent_manager_add_item(gtk_recent_manager_get_default(), uri);
      g_free(uri);
    }
  }
  self->forget(download);
}

void Downloads::forget(WebKitDownload* download) {
  if (running_.erase(download) == 0) return;
  g_signal_handlers_disconnect_by_data(download, this);
  g_object_unref(download);
}

}  // namespace qelvo::shell::gtk
