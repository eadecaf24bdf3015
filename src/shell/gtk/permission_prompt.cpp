#include "shell/gtk/permission_prompt.h"

#include <optional>

#include "shell/words.h"
#include "support/url/url.h"

namespace qelvo::shell::gtk {

namespace {

// The question, a whole sentence for each purpose: how a request reads
// differs from language to language more than a fill-in could follow.
std::string question(Purpose purpose, const std::string& origin) {
  const char* text = "";
  switch (purpose) {
    case Purpose::kLocation:
      text = words::mark("{origin} wants to know your location.");
      break;
    case Purpose::kClipboard:
      text = words::mark("{origin} wants to see text and images that you copied.");
      break;
    case Purpose::kScreen:
      text = words::mark("{origin} wants to see your screen.");
      break;
    case Purpose::kCamera:
      text = words::mark("{origin} wants to use your camera.");
      break;
    case Purpose::kMicrophone:
      text = words::mark("{origin} wants to use your microphone.");
      break;
    case Purpose::kCameraAndMicrophone:
      text = words::mark("{origin} wants to use your camera and microphone.");
      break;
  }
  return words::fill(words::tr(text), {{"origin", origin}});
}

// What a request asks for; none for requests that are answered without
// asking.
std::optional<Purpose> purpose_of(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return Purpose::kLocation;
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) return Purpose::kClipboard;
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    if (webkit_user_media_permission_is_for_display_device(media)) return Purpose::kScreen;
    const bool audio = webkit_user_media_permission_is_for_audio_device(media);
    const bool video = webkit_user_media_permission_is_for_video_device(media);
    if (audio && video) return Purpose::kCameraAndMicrophone;
    if (video) return Purpose::kCamera;
    return Purpose::kMicrophone;
  }
  return std::nullopt;
}

// Only http(s) documents have an origin the user can judge; "null" stands
// for an opaque one.
std::string origin_of(const gchar* uri) {
  if (!uri) return {};
  const auto parsed = url::parse(uri);
  if (!parsed) return {};
  if (parsed->scheme() != "http" && parsed->scheme() != "https") return {};
  const std::string origin = parsed->origin();
  return origin == "null" ? std::string() : origin;
}

void respond(WebKitPermissionRequest* request, bool allow) {
  if (allow) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
}

}  // namespace

PermissionPrompts::PermissionPrompts(WebKitWebView* web_view, GtkWindow* parent)
    : web_view_(web_view), parent_(parent) {
  g_object_ref(web_view_);
  // A modal prompt blocks the windows of its group; in the default group that
  // is every window of the program, and a popup's prompt would keep the main
  // window from closing.
  if (!gtk_window_has_group(parent_)) {
    GtkWindowGroup* group = gtk_window_group_new();
    gtk_window_group_add_window(group, parent_);
    g_object_unref(group);
  }
  g_signal_connect(web_view_, "permission-request", G_CALLBACK(on_request), this);
  g_signal_connect(web_view_, "load-changed", G_CALLBACK(on_load_changed), this);
}

PermissionPrompts::~PermissionPrompts() {
  g_signal_handlers_disconnect_by_data(web_view_, this);
  drop_all();
  g_object_unref(web_view_);
}

gboolean PermissionPrompts::on_request(WebKitWebView*, WebKitPermissionRequest* request,
                                       gpointer data) {
  auto* self = static_cast<PermissionPrompts*>(data);
  // The page services answer notification permission as denied; the engine's
  // own request gets the same answer, without a prompt.
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
    webkit_permission_request_deny(request);
    return TRUE;
  }
  // Asked only after a click, and Escape gives the pointer back.
  if (WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(request)) {
    webkit_permission_request_allow(request);
    return TRUE;
  }
  // Nobody the user could judge asks: no prompt.
  if (self->origin_.empty()) {
    webkit_permission_request_deny(request);
    return TRUE;
  }
  if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) {
    respond(request, self->answers_.may_name_devices(self->origin_));
    return TRUE;
  }
  const auto purpose = purpose_of(request);
  if (!purpose) {
    webkit_permission_request_deny(request);
    return TRUE;
  }
  if (const auto known = self->answers_.known(self->origin_, *purpose)) {
    respond(request, *known);
    return TRUE;
  }
  self->ask(request, *purpose);
  return TRUE;
}

void PermissionPrompts::ask(WebKitPermissionRequest* request, Purpose purpose) {
  g_object_ref(request);
  waiting_.push_back(Pending{request, origin_, purpose});
  if (!dialog_) show_next();
}

void PermissionPrompts::show_next() {
  while (!waiting_.empty()) {
    // A request queued behind one with the same purpose has its answer now.
    const Pending& front = waiting_.front();
    const auto known = answers_.known(front.origin, front.purpose);
    if (!known) break;
    Pending done = front;
    waiting_.pop_front();
    answer(done, *known);
  }
  if (waiting_.empty()) return;
  const Pending& asked = waiting_.front();
  dialog_ =
      gtk_message_dialog_new(parent_, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                             "%s", question(asked.purpose, asked.origin).c_str());
  gtk_window_group_add_window(gtk_window_get_group(parent_), GTK_WINDOW(dialog_));
  gtk_window_set_title(GTK_WINDOW(dialog_), words::tr("Permission request").c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(dialog_), words::tr("_Deny").c_str(), GTK_RESPONSE_REJECT,
                         words::tr("_Allow").c_str(), GTK_RESPONSE_ACCEPT, nullptr);
  // Enter, like closing the prompt, denies: allowing takes a deliberate choice.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog_), GTK_RESPONSE_REJECT);
  g_signal_connect(dialog_, "response", G_CALLBACK(on_response), this);
  gtk_widget_show_all(dialog_);
}

void PermissionPrompts::on_response(GtkDialog*, gint response, gpointer data) {
  auto* self = static_cast<PermissionPrompts*>(data);
  self->close_dialog();
  if (self->waiting_.empty()) return;
  Pending asked = self->waiting_.front();
  self->waiting_.pop_front();
  self->answer(asked, response == GTK_RESPONSE_ACCEPT);
  self->show_next();
}

void PermissionPrompts::answer(const Pending& asked, bool allow) {
  answers_.record(asked.origin, asked.purpose, allow);
  respond(asked.request, allow);
  g_object_unref(asked.request);
}

void PermissionPrompts::on_load_changed(WebKitWebView* web_view, WebKitLoadEvent event,
                                        gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* self = static_cast<PermissionPrompts*>(data);
  self->drop_all();
  self->answers_.new_document();
  self->origin_ = origin_of(webkit_web_view_get_uri(web_view));
}

void PermissionPrompts::drop_all() {
  close_dialog();
  while (!waiting_.empty()) {
    webkit_permission_request_deny(waiting_.front().request);
    g_object_unref(waiting_.front().request);
    waiting_.pop_front();
  }
}

void PermissionPrompts::close_dialog() {
  if (!dialog_) return;
  g_signal_handlers_disconnect_by_data(dialog_, this);
  gtk_widget_destroy(dialog_);
  dialog_ = nullptr;
}

}  // namespace qelvo::shell::gtk
