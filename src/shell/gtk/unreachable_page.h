// What the window shows instead of a page that could not be loaded: the
// reason in plain words, a button that tries again, and tries of its own when
// the network comes back (GIO's network monitor) and now and then.
//
// The page lives in a web view of its own beside the service's web view, with
// no page scripts, no message channel and JavaScript off: it never gets the
// bridge, and nothing it does reaches the shell except the retry button, which
// is a navigation the backend catches. A load of the service's web view that
// succeeds (commits) puts the service's web view back and drops the page.
#pragma once

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace qelvo::shell::gtk {

enum class Unreachable {
  kNoNetwork,     // the system has no network
  kNameNotFound,  // the host name does not resolve
  kRefused,       // nothing listens at the address
  kTimedOut,      // no answer in time
  kCertificate,   // the certificate is not trusted
  kOther,         // any other failure: the engine's own text says what
};

// A load that was ended on purpose (a new navigation, a download, a plugin)
// rather than one that failed: no page for it.
bool is_deliberate_stop(GQuark domain, int code);

// Why a load failed, from its error and whether the system has a network.
Unreachable classify_load_failure(GQuark domain, int code, bool network_available);

// The page itself: `address` is the address that failed, `detail` the engine's
// text. Everything inserted is escaped.
std::string unreachable_page_html(Unreachable reason, const std::string& address,
                                  const std::string& detail);

// The engine's certificate problems in words, for the page's detail line.
std::string describe_certificate_problems(GTlsCertificateFlags problems);

// Navigating to this (the retry button) tries again.
inline constexpr const char* kRetryAddress = "qelvo-retry:now";

// Seconds before the n-th try of its own (n from 0): 10, 20, 40, then every 60.
unsigned retry_delay_seconds(unsigned attempt);

class UnreachablePage {
 public:
  // `stack` shows `service_view`; `retry` loads an address in it again.
  UnreachablePage(GtkStack* stack, WebKitWebView* service_view,
                  std::function<void(const std::string&)> retry);
  ~UnreachablePage();
  UnreachablePage(const UnreachablePage&) = delete;
  UnreachablePage& operator=(const UnreachablePage&) = delete;

  // A load of `address` failed: show (or update) the page and plan a retry.
  void show(Unreachable reason, const std::string& address, const std::string& detail);
  // A load succeeded: the service's web view again, no more retries.
  void hide();
  bool shown() const { return view_ != nullptr; }
  WebKitWebView* view() const { return view_; }
  // Loads the failed address again now.
  void retry_now();
  // The network monitor's report: a network that is there again means a retry.
  void network_changed(bool available);

 private:
  void schedule_retry();
  void cancel_retry();
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                   gpointer self);
  static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                  WebKitHitTestResult*, gpointer);
  static void on_network_changed(GNetworkMonitor*, gboolean available, gpointer self);
  static gboolean on_retry_timer(gpointer self);

  GtkStack* stack_;
  WebKitWebView* service_view_;
  std::function<void(const std::string&)> retry_;
  WebKitWebView* view_ = nullptr;  // our reference while shown
  std::string address_;
  std::string html_;
  unsigned attempt_ = 0;
  guint timer_ = 0;
  GNetworkMonitor* monitor_ = nullptr;
  gulong monitor_handler_ = 0;
};

}  // namespace qelvo::shell::gtk
