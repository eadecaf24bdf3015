// What the window shows instead of a page that could not be loaded: the
// reason in plain words, a button that tries again, and tries of its own when
// the network comes back (GIO's network monitor) and now and then.
//
// It stands for the service only: a failed load of another site never shows
// it (the window goes back to the service instead), and every try loads the
// service's own address, whatever address failed. It is a ProgramPage: a load
// of the service's web view that succeeds (commits) puts the service's web
// view back and drops the page.
#pragma once

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "shell/gtk/program_page.h"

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

// Seconds before the n-th try of its own (n from 0): 10, 20, 40, then every 60.
unsigned retry_delay_seconds(unsigned attempt);

// Lets a try through at most once per `pause`: the network monitor reports
// changes in bursts (an interface that flaps, a VPN coming up, each address
// of a new network), and each would otherwise load the service again.
class RetryPacer {
 public:
  using Clock = std::chrono::steady_clock;
  explicit RetryPacer(Clock::duration pause) : pause_(pause) {}
  // Whether a try may start at `now`; one that may counts as started.
  bool allow(Clock::time_point now);

 private:
  Clock::duration pause_;
  std::optional<Clock::time_point> last_;
};

// The least time between two tries that network changes start.
inline constexpr std::chrono::seconds kNetworkRetryPause{5};

class UnreachablePage {
 public:
  // `stack` shows `service_view`; `retry` loads the service in it again;
  // `renewed` as ProgramPage's.
  UnreachablePage(GtkStack* stack, WebKitWebView* service_view, std::function<void()> retry,
                  std::function<void(WebKitWebView*)> renewed = {});
  ~UnreachablePage();
  UnreachablePage(const UnreachablePage&) = delete;
  UnreachablePage& operator=(const UnreachablePage&) = delete;

  // A load of `address` failed: show (or update) the page and plan a retry.
  void show(Unreachable reason, const std::string& address, const std::string& detail);
  // A load succeeded: the service's web view again, no more retries.
  void hide();
  bool shown() const { return page_.shown(); }
  WebKitWebView* view() const { return page_.view(); }
  // Loads the service again now.
  void retry_now();
  // The network monitor's report: a network that is there again means a
  // retry, unless one came from such a report less than a pause ago.
  void network_changed(bool available);

 private:
  void schedule_retry();
  void cancel_retry();
  static void on_network_changed(GNetworkMonitor*, gboolean available, gpointer self);
  static gboolean on_retry_timer(gpointer self);

  std::function<void()> retry_;
  ProgramPage page_;
  RetryPacer network_retries_{kNetworkRetryPause};
  unsigned attempt_ = 0;
  guint timer_ = 0;
  GNetworkMonitor* monitor_ = nullptr;
  gulong monitor_handler_ = 0;
};

}  // namespace qelvo::shell::gtk
