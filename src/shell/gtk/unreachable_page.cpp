/*
 * Puts a page with the reason in place of a failed load and keeps trying the service again while
 * that page is up. An error is classified into a reason, the reason becomes HTML, and show() hands
 * that to the ProgramPage and arms a one-shot timer. The timer, the network monitor and the page's
 * button all end in retry_now(), which drops any pending timer and calls the owner's callback. A
 * further show() arms the next wait; hide() stops both the timer and the monitor.
 */
#include "shell/gtk/unreachable_page.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "shell/words.h"

namespace qelvo::shell::gtk {

namespace {

// "host" or "host:port" of an address, or the whole address when it has no host.
std::string host_of(const std::string& address) {
  GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return address;
  std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  // The port is -1 when the address names none, so a scheme's default port is not added.
  if (!host.empty() && g_uri_get_port(uri) > 0) {
    host += ":" + std::to_string(g_uri_get_port(uri));
  }
  g_uri_unref(uri);
  return host.empty() ? address : host;
}

std::string reason_text(Unreachable reason, const std::string& host) {
  // Stands for kOther, whose case leaves it unchanged. The host goes in after the translation,
  // because the catalogue is looked up by the text with {host} still in it.
  const char* text = words::mark("QelvoChat could not load the page from {host}.");
  switch (reason) {
    case Unreachable::kNoNetwork:
      text = words::mark(
          "This computer is not connected to a network, so QelvoChat cannot reach {host}. Check "
          "the network cable, Wi-Fi or VPN.");
      break;
    case Unreachable::kNameNotFound:
      text = words::mark(
          "The name {host} could not be found. The network may be down, or its name service "
          "cannot be reached.");
      break;
    case Unreachable::kRefused:
      text = words::mark("{host} refused the connection. The service may be down or restarting.");
      break;
    case Unreachable::kTimedOut:
      text = words::mark(
          "{host} took too long to answer. The network or the service may be slow or down.");
      break;
    case Unreachable::kCertificate:
      text = words::mark(
          "The connection to {host} is not secure: its certificate is not trusted. QelvoChat does "
          "not show the service over a connection it cannot trust.");
      break;
    case Unreachable::kOther:
      break;
  }
  return words::fill(words::tr(text), {{"host", host}});
}

}  // namespace

// The code is compared together with its domain, since each domain numbers its own errors; for
// downloads any code counts. Ask this before classify_load_failure(), which has no case for a
// cancelled load and would call it kOther, or kNoNetwork when offline.
bool is_deliberate_stop(GQuark domain, int code) {
  return (domain == WEBKIT_NETWORK_ERROR && code == WEBKIT_NETWORK_ERROR_CANCELLED) ||
         (domain == WEBKIT_POLICY_ERROR &&
          code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
         (domain == WEBKIT_PLUGIN_ERROR && code == WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD) ||
         (domain == WEBKIT_DOWNLOAD_ERROR) ||
         (domain == G_IO_ERROR && code == G_IO_ERROR_CANCELLED);
}

// A certificate error, a refusal and an unreachable network or host keep their reason whatever
// `network_available` says. For the rest a missing network wins: a timeout while offline gives
// kNoNetwork, not kTimedOut.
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
  return program_page_html({
      .heading = words::tr("QelvoChat cannot reach the service"),
      .reason = reason_text(reason, host_of(address)),
      .address = address,
      .detail = detail,
      .button = words::tr("Try again"),
      .note = words::tr("QelvoChat also tries again by itself when the network comes back, and "
                        "every now and then."),
  });
}

std::string describe_certificate_problems(GTlsCertificateFlags problems) {
  // Several flags can be set at once, and the table's order is the order in the sentence: a wrong
  // site and an expired date give "it was issued for another site; it has expired". A flag without
  // a row here adds nothing.
  static constexpr std::pair<GTlsCertificateFlags, const char*> kProblems[] = {
      {G_TLS_CERTIFICATE_UNKNOWN_CA, words::mark("it is not signed by a known authority")},
      {G_TLS_CERTIFICATE_BAD_IDENTITY, words::mark("it was issued for another site")},
      {G_TLS_CERTIFICATE_NOT_ACTIVATED, words::mark("it is not valid yet")},
      {G_TLS_CERTIFICATE_EXPIRED, words::mark("it has expired")},
      {G_TLS_CERTIFICATE_REVOKED, words::mark("it has been revoked")},
      {G_TLS_CERTIFICATE_INSECURE, words::mark("its algorithm is insecure")},
  };
  std::string list;
  for (const auto& [flag, problem] : kProblems) {
    if (!(problems & flag)) continue;
    // TRANSLATORS: between the certificate's problems in a list.
    if (!list.empty()) list += words::tr_in("list separator", "; ");
    list += words::tr(problem);
  }
  if (list.empty()) return words::tr("The certificate cannot be trusted.");
  return words::fill(words::tr("The certificate cannot be trusted: {problems}."),
                     {{"problems", list}});
}

unsigned retry_delay_seconds(unsigned attempt) {
  // Testing the attempt first also keeps large counts away from the shift, which is undefined from
  // 32 on with a 32-bit unsigned.
  return attempt >= 3 ? 60u : 10u << attempt;
}

// A refused call leaves `last_` alone, so a long burst cannot put off tries for ever: with a pause
// of 5 s, calls at 0, 3 and 5 s are let through, refused and let through.
bool RetryPacer::allow(Clock::time_point now) {
  if (last_ && now - *last_ < pause_) return false;
  last_ = now;
  return true;
}

UnreachablePage::UnreachablePage(GtkStack* stack, WebKitWebView* service_view,
                                 std::function<void()> retry,
                                 std::function<void(WebKitWebView*)> renewed)
    : retry_(std::move(retry)),
      page_(
          stack, service_view, [this] { retry_now(); }, std::move(renewed)) {}

// The timer and the signal both hold a bare pointer to this object, so neither may outlive it.
UnreachablePage::~UnreachablePage() {
  cancel_retry();
  if (monitor_handler_) g_signal_handler_disconnect(monitor_, monitor_handler_);
}

void UnreachablePage::show(Unreachable reason, const std::string& address,
                           const std::string& detail) {
  // The same page again after a failed retry is left as it is.
  if (page_.show(unreachable_page_html(reason, address, detail))) {
    // The default monitor belongs to GIO; it is borrowed here and never unreferenced.
    monitor_ = g_network_monitor_get_default();
    monitor_handler_ =
        g_signal_connect(monitor_, "network-changed", G_CALLBACK(on_network_changed), this);
    attempt_ = 0;
  } else {
    // The first failure waits 10 s (attempt 0), the same page again 20 s (attempt 1).
    ++attempt_;
  }
  schedule_retry();
}

void UnreachablePage::hide() {
  cancel_retry();
  if (monitor_handler_) g_signal_handler_disconnect(monitor_, monitor_handler_);
  // Cleared so that a second hide() or the destructor does not disconnect a handler that is
  // already gone.
  monitor_handler_ = 0;
  monitor_ = nullptr;
  page_.hide();
}

void UnreachablePage::retry_now() {
  // Cancelled before the callback, not after: a timer that show() arms during the callback has to
  // survive.
  cancel_retry();
  retry_();
}

void UnreachablePage::network_changed(bool available) {
  // allow() comes last because it records the try: a report that arrives with the page hidden or
  // the network away must not use up the pause.
  if (page_.shown() && available && network_retries_.allow(RetryPacer::Clock::now())) retry_now();
}

void UnreachablePage::schedule_retry() {
  // Keeps at most one timer pending; overwriting the old id would leave a timer that nobody can
  // cancel.
  cancel_retry();
  timer_ = g_timeout_add_seconds(retry_delay_seconds(attempt_), on_retry_timer, this);
}

void UnreachablePage::cancel_retry() {
  if (timer_) g_source_remove(timer_);
  timer_ = 0;
}

gboolean UnreachablePage::on_retry_timer(gpointer data) {
  auto* self = static_cast<UnreachablePage*>(data);
  // This source ends by the return value below, so its id is forgotten first. Clearing it after
  // retry_now() could wipe the id of a newly armed timer.
  self->timer_ = 0;
  self->retry_now();
  return G_SOURCE_REMOVE;
}

void UnreachablePage::on_network_changed(GNetworkMonitor*, gboolean available, gpointer data) {
  static_cast<UnreachablePage*>(data)->network_changed(available);
}

}  // namespace qelvo::shell::gtk
