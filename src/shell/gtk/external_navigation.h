// Addresses of other programs (mailto:, tel:, another program's scheme) that
// the main web view is led to.
//
// The engine cannot show them, and would fail the load after the fact. Here
// they are stopped before it tries, and reported only when the shown
// document led there itself at the user's click: the engine's own word that
// the navigation comes from a user gesture, and a click the document's own
// channel saw in its top frame just before. A popup that changes its
// opener's location, or a frame of another origin that changes the top's,
// has neither.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace qelvo::shell::gtk {

class ExternalNavigations {
 public:
  ExternalNavigations(WebKitWebView* web_view, std::function<void(std::string address)> open);
  ~ExternalNavigations();
  ExternalNavigations(const ExternalNavigations&) = delete;
  ExternalNavigations& operator=(const ExternalNavigations&) = delete;

  // The shown document's channel saw the user press or click in it.
  void user_gesture();

 private:
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);

  WebKitWebView* web_view_;  // our reference
  std::function<void(std::string)> open_;
  gint64 gesture_ = 0;  // monotonic time of the last click not yet used
};

}  // namespace qelvo::shell::gtk
