#include "shell/gtk/download_gate.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qelvo::shell::gtk {

namespace {

constexpr const char* kGateKey = "qelvo-download-gate";
// A download follows the click that asked for it once the server answers.
constexpr gint64 kGestureMicroseconds = 5 * G_USEC_PER_SEC;
// Long enough that a page cannot fill the folder, short enough that a page
// the user stays on may offer a second file on its own.
constexpr gint64 kAutomaticPauseMicroseconds = 30 * G_USEC_PER_SEC;

// One per main window, shared by its popups.
struct Allowance {
  gint64 last_automatic = 0;  // 0: none yet
  // Addresses that navigations from a user gesture went to, and when.
  std::vector<std::pair<std::string, gint64>> gestured;
};

// One per web view.
struct Gate {
  // When the last click on this view came, not yet used by a download.
  gint64 click = 0;
  std::shared_ptr<Allowance> allowance;
};

Gate* gate_of(WebKitWebView* web_view) {
  return web_view ? static_cast<Gate*>(g_object_get_data(G_OBJECT(web_view), kGateKey)) : nullptr;
}

bool recent(gint64 at, gint64 now) {
  return at && now - at <= kGestureMicroseconds;
}

gboolean on_button_press(GtkWidget* widget, GdkEvent*, gpointer) {
  if (Gate* gate = gate_of(WEBKIT_WEB_VIEW(widget))) gate->click = g_get_monotonic_time();
  return FALSE;  // the page still gets it
}

gboolean on_decide_policy(WebKitWebView* web_view, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  Gate* gate = gate_of(web_view);
  const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (gate && uri && webkit_navigation_action_is_user_gesture(action)) {
    const gint64 now = g_get_monotonic_time();
    auto& gestured = gate->allowance->gestured;
    std::erase_if(gestured, [now](const auto& entry) { return !recent(entry.second, now); });
    gestured.emplace_back(uri, now);
  }
  return FALSE;  // only watched: others decide
}

}  // namespace

void watch_download_gestures(WebKitWebView* web_view, WebKitWebView* opener) {
  if (gate_of(web_view)) return;
  Gate* opener_gate = gate_of(opener);
  auto* gate = new Gate{0, opener_gate ? opener_gate->allowance : std::make_shared<Allowance>()};
  g_object_set_data_full(G_OBJECT(web_view), kGateKey, gate,
                         [](gpointer gate) { delete static_cast<Gate*>(gate); });
  g_signal_connect(web_view, "button-press-event", G_CALLBACK(on_button_press), nullptr);
  g_signal_connect(web_view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
}

bool may_start_download(WebKitDownload* download) {
  Gate* gate = gate_of(webkit_download_get_web_view(download));
  if (!gate) return true;
  const gint64 now = g_get_monotonic_time();
  if (recent(gate->click, now)) {
    gate->click = 0;  // one action, one download
    return true;
  }
  Allowance& allowance = *gate->allowance;
  WebKitURIRequest* request = webkit_download_get_request(download);
  const gchar* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  const auto gestured = std::find_if(
      allowance.gestured.begin(), allowance.gestured.end(),
      [&](const auto& entry) { return uri && entry.first == uri && recent(entry.second, now); });
  if (gestured != allowance.gestured.end()) {
    allowance.gestured.erase(gestured);
    return true;
  }
  if (allowance.last_automatic && now - allowance.last_automatic < kAutomaticPauseMicroseconds) {
    return false;
  }
  allowance.last_automatic = now;
  return true;
}

}  // namespace qelvo::shell::gtk
