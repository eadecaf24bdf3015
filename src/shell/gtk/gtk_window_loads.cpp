// The window's page loads: the committed document, failed loads and the
// pages of the window's own that stand in for the service (unreachable,
// stopped), the service load, and recovery after the page's process died.
#include "shell/gtk/gtk_window.h"
#include "shell/gtk/stopped_page.h"
#include "shell/startup_marks.h"

namespace qelvo::shell::gtk {

std::array<WebKitWebView*, 2> GtkNativeWindow::own_page_views() const {
  return {unreachable_ ? unreachable_->view() : nullptr, stopped_ ? stopped_->view() : nullptr};
}

void GtkNativeWindow::forget_own_pages() {
  for (WebKitWebView* page : own_page_views()) {
    if (page) g_signal_handlers_disconnect_by_data(page, this);
  }
  unreachable_.reset();
  stopped_.reset();
}

void GtkNativeWindow::on_load_changed(WebKitWebView* web_view, WebKitLoadEvent event,
                                      gpointer data) {
  // The web view's address moves to a new load as soon as it starts, and on
  // every redirect, while the old document stays shown and goes on posting.
  // Only the commit says which address the shown document has.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  const gchar* uri = webkit_web_view_get_uri(web_view);
  auto* self = static_cast<GtkNativeWindow*>(data);
  // A load that succeeds replaces the window's own pages.
  if (self->unreachable_) self->unreachable_->hide();
  if (self->stopped_) self->stopped_->hide();
  self->showing_service_ = uri && self->at_service(uri);
  self->loading_service_ = false;
  self->strip_->show(origin_strip(uri ? uri : "", &self->service_address_));
  self->raise(self->documents_.committed(uri ? uri : ""));
}

gboolean GtkNativeWindow::on_load_failed(WebKitWebView*, WebKitLoadEvent event, gchar* failing_uri,
                                         GError* error, gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  if (is_deliberate_stop(error->domain, error->code)) return FALSE;
  const std::string address = failing_uri ? failing_uri : "";
  if (error->domain == WEBKIT_POLICY_ERROR && error->code == WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI) {
    // Nothing was loaded, and the document that led here is still shown.
    // Another program's address is stopped before this (ExternalNavigations);
    // whatever else the engine cannot show goes nowhere.
    return TRUE;
  }
  const bool network = g_network_monitor_get_network_available(g_network_monitor_get_default());
  self->load_failed(event != WEBKIT_LOAD_COMMITTED,
                    classify_load_failure(error->domain, error->code, network), address,
                    error->message ? error->message : "");
  return TRUE;  // instead of the engine's own one-line page
}

gboolean GtkNativeWindow::on_load_failed_with_tls_errors(WebKitWebView*, gchar* failing_uri,
                                                         GTlsCertificate*,
                                                         GTlsCertificateFlags errors,
                                                         gpointer data) {
  // The handshake comes before any document of the address.
  static_cast<GtkNativeWindow*>(data)->load_failed(true, Unreachable::kCertificate,
                                                   failing_uri ? failing_uri : "",
                                                   describe_certificate_problems(errors));
  return TRUE;  // the load stops; no exception for the certificate
}

bool GtkNativeWindow::at_service(const std::string& address) const {
  const auto parsed = url::parse(address);
  return parsed && url::same_origin(*parsed, service_address_);
}

void GtkNativeWindow::load_service() {
  if (!web_view_) return;
  loading_service_ = true;
  startup_mark("window set up");
  webkit_web_view_load_uri(web_view_, service_address_.href().c_str());
  startup_mark("first request sent");
}

void GtkNativeWindow::load_failed(bool before_commit, Unreachable reason,
                                  const std::string& address, const std::string& detail) {
  if (destroyed_) return;
  // A service that sends us on to a site that is down (its sign-in, say) is
  // as unreachable as the service itself, and going back to it again would
  // only go round in a circle.
  if (at_service(address) || loading_service_) {
    show_unreachable(reason, address, detail);
    return;
  }
  // Another site that cannot be reached never traps the window. The page's
  // own tries bring the service back while it is shown; a service document
  // that the failed load would have replaced is still there; anything else
  // makes way for the service.
  if (unreachable_ && unreachable_->shown()) return;
  if (before_commit && showing_service_) return;
  load_service();
}

void GtkNativeWindow::show_unreachable(Unreachable reason, const std::string& address,
                                       const std::string& detail) {
  if (destroyed_ || !unreachable_) return;
  // The stopped page's own Reload failed: the service cannot be reached.
  if (stopped_) stopped_->hide();
  WebKitWebView* before = unreachable_->view();
  unreachable_->show(reason, address, detail);
  if (unreachable_->view() != before) own_page_appeared(unreachable_->view());
}

void GtkNativeWindow::show_stopped_page() {
  if (destroyed_ || !stopped_) return;
  if (unreachable_) unreachable_->hide();
  if (stopped_->show(stopped_page_html(service_address_.href()))) {
    own_page_appeared(stopped_->view());
  }
}

void GtkNativeWindow::own_page_appeared(WebKitWebView* page) {
  if (!page) return;
  watch_focus(GTK_WIDGET(page));
  // The program's own pages are not another site's.
  if (strip_) strip_->show(std::nullopt);
  // The document behind the page is out of sight: it no longer speaks for
  // the window, nor does its listener record (a close veto among them).
  raise(documents_.set_aside());
}

void GtkNativeWindow::on_web_process_terminated(WebKitWebView*,
                                                WebKitWebProcessTerminationReason reason,
                                                gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  if (self->destroyed_) return;
  // The document died with its process: it speaks for the window no more,
  // and its listener record, a close veto among them, goes with it at once.
  self->raise(self->documents_.set_aside());
  self->showing_service_ = false;
  const ProcessEnded ended{EngineProcess::kContent, reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API};
  switch (self->events_ ? self->events_->on_process_ended(ended) : Recovery::kNone) {
    case Recovery::kReload:
    case Recovery::kRecreate:  // the engine's other processes live on without it
      self->load_service();
      break;
    case Recovery::kShowStoppedPage:
      self->show_stopped_page();
      break;
    case Recovery::kNone:
      break;
  }
}

}  // namespace qelvo::shell::gtk
