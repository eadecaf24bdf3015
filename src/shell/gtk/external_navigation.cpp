/*
 * Stops navigations to addresses the web view does not show itself, and hands such an address to
 * the `open_` callback when a fresh click stands behind it. `user_gesture` stamps the time of a
 * click; the policy handler later weighs that stamp together with the engine's own gesture flag.
 * Stopping and reporting are separate: without a click the navigation is still stopped, only
 * silently.
 */
#include "shell/gtk/external_navigation.h"

#include <array>
#include <string_view>

namespace qelvo::shell::gtk {

namespace {

// The click and the navigation it starts come within one task of the page;
// this leaves room for a handler that waits a moment first.
constexpr gint64 kGestureMicroseconds = G_USEC_PER_SEC;

// Whether the web view shows `address` itself, rather than another program.
bool engine_shows(std::string_view address) {
  constexpr std::array<std::string_view, 6> kShown = {"http", "https", "file",
                                                      "data", "blob",  "about"};
  // An address without a colon has no scheme to judge, so it is left to the engine.
  const auto colon = address.find(':');
  if (colon == std::string_view::npos) return true;
  const std::string_view scheme = address.substr(0, colon);
  for (std::string_view shown : kShown) {
    // Sizes are compared first so that a mere prefix does not match: "HTTPS:" counts as shown,
    // "httpsx:" does not.
    if (scheme.size() == shown.size() &&
        g_ascii_strncasecmp(scheme.data(), shown.data(), shown.size()) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

ExternalNavigations::ExternalNavigations(WebKitWebView* web_view,
                                         std::function<void(std::string)> open)
    : web_view_(WEBKIT_WEB_VIEW(g_object_ref(web_view))), open_(std::move(open)) {
  g_signal_connect(web_view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
}

ExternalNavigations::~ExternalNavigations() {
  // The handler holds a bare `this`, and the view may outlive this object, so it is disconnected
  // before the reference goes.
  g_signal_handlers_disconnect_by_data(web_view_, this);
  g_object_unref(web_view_);
}

void ExternalNavigations::user_gesture() {
  gesture_ = g_get_monotonic_time();
}

gboolean ExternalNavigations::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                               WebKitPolicyDecisionType type, gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  auto* self = static_cast<ExternalNavigations*>(data);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (!uri || engine_shows(uri)) return FALSE;
  webkit_policy_decision_ignore(decision);
  // Zero means no click is waiting. A click at 5,000,000 µs covers a navigation at 5,900,000 but
  // not one at 6,100,000.
  const bool clicked =
      self->gesture_ && g_get_monotonic_time() - self->gesture_ <= kGestureMicroseconds;
  if (clicked && webkit_navigation_action_is_user_gesture(action)) {
    self->gesture_ = 0;  // one click, one program
    self->open_(uri);
  }
  return TRUE;
}

}  // namespace qelvo::shell::gtk
