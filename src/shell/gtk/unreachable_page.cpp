#include "shell/gtk/unreachable_page.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "shell/gtk/unreachable_page_source.h"

namespace qelvo::shell::gtk {

namespace {

std::string escape_html(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

void replace_all(std::string& text, std::string_view mark, const std::string& value) {
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
    text.replace(at, mark.size(), value);
    at += value.size();
  }
}

// "host" or "host:port" of an address, or the whole address when it has no host.
std::string host_of(const std::string& address) {
  GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return address;
  std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  if (!host.empty() && g_uri_get_port(uri) > 0) {
    host += ":" + std::to_string(g_uri_get_port(uri));
  }
  g_uri_unref(uri);
  return host.empty() ? address : host;
}

std::string reason_text(Unreachable reason, const std::string& host) {
  switch (reason) {
    case Unreachable::kNoNetwork:
      return "This computer is not connected to a network, so QelvoChat cannot reach " + host +
             ". Check the network cable, Wi-Fi or VPN.";
    case Unreachable::kNameNotFound:
      return "The name " + host +
             " could not be found. The network may be down, or its name service cannot be "
             "reached.";
    case Unreachable::kRefused:
      return host + " refused the connection. The service may be down or restarting.";
    case Unreachable::kTimedOut:
      return host + " took too long to answer. The network or the service may be slow or down.";
    case Unreachable::kCertificate:
      return "The connection to " + host +
             " is not secure: its certificate is not trusted. QelvoChat does not show the "
             "service over a connection it cannot trust.";
    case Unreachable::kOther:
      break;
  }
  return "QelvoChat could not load the page from " + host + ".";
}

}  // namespace

bool is_deliberate_stop(GQuark domain, int code) {
  return (domain == WEBKIT_NETWORK_ERROR && code == WEBKIT_NETWORK_ERROR_CANCELLED) ||
         (domain == WEBKIT_POLICY_ERROR &&
          code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
         (domain == WEBKIT_PLUGIN_ERROR && code == WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD) ||
         (domain == WEBKIT_DOWNLOAD_ERROR) ||
         (domain == G_IO_ERROR && code == G_IO_ERROR_CANCELLED);
}

Unreachable classify_load_failure(GQuark domain, int code, bool network_available) {
  if (domain == G_TLS_ERROR) return Unreachable::kCertificate;
  if (domain == G_IO_ERROR) {
    switch (code) {
      case G_IO_ERROR_CONNECTION_REFUSED:
        return Unreachable::kRefused;
      case G_IO_ERROR_NETWORK_UNREACHABLE:
      case G_IO_ERROR_HOST_UNREACHABLE:
        return Unreachable::kNoNetwork;
      case G_IO_ERROR_TIMED_OUT:
        return network_available ? Unreachable::kTimedOut : Unreachable::kNoNetwork;
      default:
        break;
    }
  }
  if (domain == G_RESOLVER_ERROR) {
    return network_available ? Unreachable::kNameNotFound : Unreachable::kNoNetwork;
  }
  return network_available ? Unreachable::kOther : Unreachable::kNoNetwork;
}

std::string unreachable_page_html(Unreachable reason, const std::string& address,
                                  const std::string& detail) {
  std::string html(kUnreachablePageSource);
  replace_all(html, "{{heading}}", "QelvoChat cannot reach the service");
  replace_all(html, "{{reason}}", escape_html(reason_text(reason, host_of(address))));
  replace_all(html, "{{address}}", escape_html(address));
  replace_all(html, "{{detail}}", escape_html(detail));
  replace_all(html, "{{retry}}", kRetryAddress);
  return html;
}

std::string describe_certificate_problems(GTlsCertificateFlags problems) {
  static constexpr std::pair<GTlsCertificateFlags, const char*> kProblems[] = {
      {G_TLS_CERTIFICATE_UNKNOWN_CA, "it is not signed by a known authority"},
      {G_TLS_CERTIFICATE_BAD_IDENTITY, "it was issued for another site"},
      {G_TLS_CERTIFICATE_NOT_ACTIVATED, "it is not valid yet"},
      {G_TLS_CERTIFICATE_EXPIRED, "it has expired"},
      {G_TLS_CERTIFICATE_REVOKED, "it has been revoked"},
      {G_TLS_CERTIFICATE_INSECURE, "its algorithm is insecure"},
  };
  std::string text;
  for (const auto& [flag, words] : kProblems) {
    if (!(problems & flag)) continue;
    text += text.empty() ? "The certificate cannot be trusted: " : "; ";
    text += words;
  }
  return text.empty() ? "The certificate cannot be trusted." : text + ".";
}

unsigned retry_delay_seconds(unsigned attempt) {
  return attempt >= 3 ? 60u : 10u << attempt;
}

bool RetryPacer::allow(Clock::time_point now) {
  if (last_ && now - *last_ < pause_) return false;
  last_ = now;
  return true;
}

UnreachablePage::UnreachablePage(GtkStack* stack, WebKitWebView* service_view,
                                 std::function<void()> retry)
    : stack_(stack), service_view_(service_view), retry_(std::move(retry)) {}

UnreachablePage::~UnreachablePage() {
  // The window may be going: leave its widgets to it.
  cancel_retry();
  if (monitor_handler_) g_signal_handler_disconnect(monitor_, monitor_handler_);
  if (view_) {
    g_signal_handlers_disconnect_by_data(view_, this);
    g_object_unref(view_);
  }
}

void UnreachablePage::show(Unreachable reason, const std::string& address,
                           const std::string& detail) {
  if (!view_) {
    // The service's web context (no second network process, nothing on
    // disk), but a content manager of its own: no scripts, no channel.
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context",
                                         webkit_web_view_get_context(service_view_),
                                         "user-content-manager", content, nullptr));
    g_object_unref(content);
    g_object_ref_sink(view_);
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_enable_javascript(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view_, "context-menu", G_CALLBACK(on_context_menu), this);
    gtk_stack_add_named(stack_, GTK_WIDGET(view_), "unreachable");
    gtk_widget_show(GTK_WIDGET(view_));
    gtk_stack_set_visible_child(stack_, GTK_WIDGET(view_));
    gtk_widget_grab_focus(GTK_WIDGET(view_));
    monitor_ = g_network_monitor_get_default();
    monitor_handler_ =
        g_signal_connect(monitor_, "network-changed", G_CALLBACK(on_network_changed), this);
    attempt_ = 0;
  } else {
    ++attempt_;
  }
  // The same page again after a failed retry is left as it is.
  std::string html = unreachable_page_html(reason, address, detail);
  if (html != html_) {
    html_ = std::move(html);
    webkit_web_view_load_html(view_, html_.c_str(), nullptr);
  }
  schedule_retry();
}

void UnreachablePage::hide() {
  cancel_retry();
  if (monitor_handler_) g_signal_handler_disconnect(monitor_, monitor_handler_);
  monitor_handler_ = 0;
  monitor_ = nullptr;
  if (!view_) return;
  g_signal_handlers_disconnect_by_data(view_, this);
  const bool had_focus = gtk_widget_has_focus(GTK_WIDGET(view_));
  GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(view_));
  if (parent == GTK_WIDGET(stack_)) {
    gtk_stack_set_visible_child(stack_, GTK_WIDGET(service_view_));
    gtk_container_remove(GTK_CONTAINER(stack_), GTK_WIDGET(view_));
    if (had_focus) gtk_widget_grab_focus(GTK_WIDGET(service_view_));
  }
  gtk_widget_destroy(GTK_WIDGET(view_));
  g_object_unref(view_);
  view_ = nullptr;
  html_.clear();
}

void UnreachablePage::retry_now() {
  cancel_retry();
  retry_();
}

void UnreachablePage::network_changed(bool available) {
  if (view_ && available && network_retries_.allow(RetryPacer::Clock::now())) retry_now();
}

void UnreachablePage::schedule_retry() {
  cancel_retry();
  timer_ = g_timeout_add_seconds(retry_delay_seconds(attempt_), on_retry_timer, this);
}

void UnreachablePage::cancel_retry() {
  if (timer_) g_source_remove(timer_);
  timer_ = 0;
}

gboolean UnreachablePage::on_retry_timer(gpointer data) {
  auto* self = static_cast<UnreachablePage*>(data);
  self->timer_ = 0;
  self->retry_now();
  return G_SOURCE_REMOVE;
}

void UnreachablePage::on_network_changed(GNetworkMonitor*, gboolean available, gpointer data) {
  static_cast<UnreachablePage*>(data)->network_changed(available);
}

gboolean UnreachablePage::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                           WebKitPolicyDecisionType type, gpointer data) {
  auto* self = static_cast<UnreachablePage*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // Only the page itself is ever shown here; the retry button's navigation
  // becomes a retry in the service's web view, and nothing else goes anywhere.
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string_view target = uri ? uri : "";
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && target == "about:blank") {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && target.starts_with(kRetryAddress)) {
    // Not from inside WebKit's own decision: the retry may replace this view.
    self->cancel_retry();
    self->timer_ = g_idle_add(on_retry_timer, self);
  }
  return TRUE;
}

gboolean UnreachablePage::on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                          WebKitHitTestResult*, gpointer) {
  return TRUE;  // no "Reload", "Back" or "Inspect" on this page
}

}  // namespace qelvo::shell::gtk
