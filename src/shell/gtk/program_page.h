// A page of the program's own in place of the service's: why the service is
// not shown, and one button.
//
// The page lives in a web view of its own beside the service's web view, with
// no page scripts, no message channel and JavaScript off: it never gets the
// bridge, and nothing it does reaches the shell except its button, which is a
// navigation the page catches. Hiding it puts the service's web view back.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <string>

namespace qelvo::shell::gtk {

// What the page says. Every text is escaped when it is put in; the page is
// marked as written in the language of the program's words.
struct ProgramPageText {
  std::string heading;
  std::string reason;
  std::string address;  // the address the page stands for
  std::string detail;   // the engine's own words, if any
  std::string button;
  std::string note;
};

// The page's HTML.
std::string program_page_html(const ProgramPageText& text);

// Where the button leads; the page turns it into a press.
inline constexpr const char* kButtonAddress = "qelvo-retry:now";

// The least time between two revivals of the page after its web process
// died.
inline constexpr std::chrono::seconds kRevivalPause{3};

class ProgramPage {
 public:
  // `stack` shows `service_view`; `pressed` runs when the button is pressed,
  // from the main loop (it may hide the page). `renewed` is given the new
  // view that stands in for one whose web process died.
  ProgramPage(GtkStack* stack, WebKitWebView* service_view, std::function<void()> pressed,
              std::function<void(WebKitWebView*)> renewed = {});
  ~ProgramPage();
  ProgramPage(const ProgramPage&) = delete;
  ProgramPage& operator=(const ProgramPage&) = delete;

  // Shows the page, or puts `html` in the page already shown when it differs
  // (a page that did not change is left as it is). True when the page was
  // not shown before.
  bool show(const std::string& html);
  // The service's web view again.
  void hide();
  bool shown() const { return view_ != nullptr; }
  WebKitWebView* view() const { return view_; }

 private:
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                   gpointer self);
  static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                  WebKitHitTestResult*, gpointer);
  static gboolean on_press(gpointer self);
  static void on_process_gone(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
  static gboolean on_revive(gpointer self);
  // A new view in front of the service's, and the end of one.
  void open_view();
  void close_view(WebKitWebView* view);
  void load();

  GtkStack* stack_;
  WebKitWebView* service_view_;
  std::function<void()> pressed_;
  std::function<void(WebKitWebView*)> renewed_;
  WebKitWebView* view_ = nullptr;  // our reference while shown
  std::string html_;
  guint press_ = 0;
  guint revive_ = 0;
  std::chrono::steady_clock::time_point revived_;  // the last revival
};

}  // namespace qelvo::shell::gtk
