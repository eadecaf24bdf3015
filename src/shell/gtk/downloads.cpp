#include "shell/gtk/downloads.h"

#include <glib/gstdio.h>

#include <string>
#include <system_error>

#include "shell/gtk/download_gate.h"
#include "shell/gtk/download_names.h"
#include "shell/gtk/download_notice.h"
#include "shell/words.h"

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

// Whether the body came short of what the response promised. Content-Length
// counts the bytes sent, and the engine counts the bytes after decoding: for
// a gzip or br body the two differ either way, so an encoded body is taken as
// whole. The engine's decoder does not notice a cut-off stream either; a
// cut-off encoded download is kept as it came.
bool came_short(WebKitDownload* download) {
  WebKitURIResponse* response = webkit_download_get_response(download);
  if (!response) return false;
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  const char* encoding =
      headers ? soup_message_headers_get_one(headers, "Content-Encoding") : nullptr;
  if (encoding && g_ascii_strcasecmp(encoding, "identity") != 0) return false;
  const guint64 promised = webkit_uri_response_get_content_length(response);
  return promised > 0 && webkit_download_get_received_data_length(download) < promised;
}

std::string name_of(const std::filesystem::path& path) {
  return path.empty() ? std::string("download") : path.filename().string();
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
    // The program may end right after the window, before the engine has
    // heard of the cancel and cleaned up: its files are removed here.
    webkit_download_cancel(download);
    if (running.created && !running.path.empty()) {
      g_remove(running.path.c_str());
      g_remove((running.path.string() + std::string(kEnginesPartName)).c_str());
    }
    g_object_unref(download);
  }
  g_object_unref(context_);
}

void Downloads::attach(WebKitWebView* web_view, WebKitWebView* opener) {
  g_signal_connect(web_view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  watch_download_gestures(web_view, opener);
}

void Downloads::on_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  auto* self = static_cast<Downloads*>(data);
  g_object_ref(download);
  Running& running = self->running_[download];
  running.refused = !may_start_download(download);
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), self);
  g_signal_connect(download, "created-destination", G_CALLBACK(on_created_destination), self);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), self);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), self);
  g_signal_connect(download, "notify::estimated-progress", G_CALLBACK(on_progress), self);
}

gboolean Downloads::on_decide_destination(WebKitDownload* download, gchar* suggested,
                                          gpointer data) {
  auto* self = static_cast<Downloads*>(data);
  const std::string name = safe_download_name(suggested ? suggested : "");
  const auto folder = download_folder();
  if (self->running_[download].refused) {
    self->running_[download].path = folder / name;
    webkit_download_cancel(download);
    return TRUE;
  }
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
  self->show_progress(download);
  return TRUE;
}

void Downloads::on_progress(WebKitDownload* download, GParamSpec*, gpointer data) {
  static_cast<Downloads*>(data)->show_progress(download);
}

void Downloads::show_progress(WebKitDownload* download) {
  const Running& running = running_[download];
  if (running.path.empty() || running.refused || running.failed) return;
  notice_.progress(name_of(running.path), webkit_download_get_estimated_progress(download),
                   [this, download] {
                     // The notice may outlive the download's record.
                     if (running_.contains(download)) webkit_download_cancel(download);
                   });
}

void Downloads::on_created_destination(WebKitDownload* download, gchar*, gpointer data) {
  static_cast<Downloads*>(data)->running_[download].created = true;
}

void Downloads::on_failed(WebKitDownload* download, GError* error, gpointer data) {
  auto* self = static_cast<Downloads*>(data);
  Running& running = self->running_[download];
  running.failed = true;
  // The engine writes into "<name>.wkdownload" beside an empty file under the
  // final name, and removes the first when the download breaks off; the empty
  // one is ours to remove. Only a file it created is removed: a name that was
  // taken after all belongs to someone else.
  if (running.created && !running.path.empty()) g_remove(running.path.c_str());
  const std::string name = name_of(running.path);
  if (running.refused) {
    self->notice_.failed(name,
                         words::tr("the page started it without you, right after another one"));
  } else if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR,
                             WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
    self->notice_.failed(name, words::tr("cancelled"));
  } else {
    self->notice_.failed(
        name, error && error->message ? std::string(error->message) : words::tr("unknown error"));
  }
}

void Downloads::on_finished(WebKitDownload* download, gpointer data) {
  // "finished" follows "failed" too; only a download that did not fail was
  // saved.
  auto* self = static_cast<Downloads*>(data);
  const Running& running = self->running_[download];
  if (!running.failed && !running.path.empty()) {
    // A connection that closes early ends the download as if it were whole;
    // the length the server promised says otherwise.
    if (came_short(download)) {
      g_remove(running.path.c_str());
      self->notice_.failed(name_of(running.path), words::tr("the connection was closed early"));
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
