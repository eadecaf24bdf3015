#include "shell/gtk/program_page.h"

#include <utility>

#include "shell/gtk/program_page_source.h"
#include "shell/html_text.h"
#include "shell/words.h"

namespace qelvo::shell::gtk {

std::string program_page_html(const ProgramPageText& text) {
  const std::pair<std::string_view, std::string> fills[] = {
      {"heading", escape_html(text.heading)}, {"reason", escape_html(text.reason)},
      {"address", escape_html(text.address)}, {"detail", escape_html(text.detail)},
      {"button", escape_html(text.button)},   {"note", escape_html(text.note)},
      {"button_address", kButtonAddress},     {"lang", escape_html(words::language_tag())},
  };
  // One pass over the template: what a text brings in is never read as a
  // mark, whatever braces an address or the engine's words hold.
  const std::string_view source = kProgramPageSource;
  std::string html;
  size_t at = 0;
  for (size_t open = source.find("{{"); open != std::string_view::npos;
       open = source.find("{{", at)) {
    const size_t close = source.find("}}", open);
    if (close == std::string_view::npos) break;
    const std::string_view mark = source.substr(open + 2, close - open - 2);
    html += source.substr(at, open - at);
    for (const auto& [name, value] : fills) {
      if (name == mark) html += value;
    }
    at = close + 2;
  }
  return html += source.substr(at);
}

ProgramPage::ProgramPage(GtkStack* stack, WebKitWebView* service_view,
                         std::function<void()> pressed, std::function<void(WebKitWebView*)> renewed)
    : stack_(stack),
      service_view_(service_view),
      pressed_(std::move(pressed)),
      renewed_(std::move(renewed)) {}

ProgramPage::~ProgramPage() {
  // The window may be going: leave its widgets to it.
  if (press_) g_source_remove(press_);
  if (revive_) g_source_remove(revive_);
  if (view_) {
    g_signal_handlers_disconnect_by_data(view_, this);
    g_object_unref(view_);
  }
}

bool ProgramPage::show(const std::string& html) {
  const bool appearing = !view_;
  if (appearing) {
    open_view();
    gtk_widget_grab_focus(GTK_WIDGET(view_));
  }
  if (html != html_) {
    html_ = html;
    load();
  }
  return appearing;
}

void ProgramPage::open_view() {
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
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_process_gone), this);
  gtk_stack_add_named(stack_, GTK_WIDGET(view_), "program-page");
  gtk_widget_show(GTK_WIDGET(view_));
  gtk_stack_set_visible_child(stack_, GTK_WIDGET(view_));
}

void ProgramPage::close_view(WebKitWebView* view) {
  g_signal_handlers_disconnect_by_data(view, this);
  if (gtk_widget_get_parent(GTK_WIDGET(view)) == GTK_WIDGET(stack_)) {
    gtk_container_remove(GTK_CONTAINER(stack_), GTK_WIDGET(view));
  }
  gtk_widget_destroy(GTK_WIDGET(view));
  g_object_unref(view);
}

void ProgramPage::load() {
  if (revive_) g_source_remove(revive_);
  revive_ = 0;
  webkit_web_view_load_html(view_, html_.c_str(), nullptr);
}

void ProgramPage::hide() {
  if (press_) g_source_remove(press_);
  press_ = 0;
  if (revive_) g_source_remove(revive_);
  revive_ = 0;
  if (!view_) return;
  const bool had_focus = gtk_widget_has_focus(GTK_WIDGET(view_));
  if (gtk_widget_get_parent(GTK_WIDGET(view_)) == GTK_WIDGET(stack_)) {
    gtk_stack_set_visible_child(stack_, GTK_WIDGET(service_view_));
    if (had_focus) gtk_widget_grab_focus(GTK_WIDGET(service_view_));
  }
  close_view(view_);
  view_ = nullptr;
  html_.clear();
}

gboolean ProgramPage::on_press(gpointer data) {
  auto* self = static_cast<ProgramPage*>(data);
  self->press_ = 0;
  self->pressed_();
  return G_SOURCE_REMOVE;
}

void ProgramPage::on_process_gone(WebKitWebView*, WebKitWebProcessTerminationReason,
                                  gpointer data) {
  // The page has a web process of its own, and it went with it: the view
  // would stay blank, its button answering nothing, while the window waits
  // for that button. So the page comes back, though at most once per
  // kRevivalPause. A page with no script that keeps dying says the system
  // cannot keep a web process (no memory, no sandbox): bringing it back at
  // once each time would only spin, while once every few seconds costs
  // nothing and never leaves the page blank for good.
  auto* self = static_cast<ProgramPage*>(data);
  if (self->revive_) return;
  using namespace std::chrono;
  const auto wait = self->revived_ + kRevivalPause - steady_clock::now();
  self->revive_ = g_timeout_add(wait > 0s ? ceil<milliseconds>(wait).count() : 0, on_revive, self);
}

gboolean ProgramPage::on_revive(gpointer data) {
  auto* self = static_cast<ProgramPage*>(data);
  self->revive_ = 0;
  self->revived_ = std::chrono::steady_clock::now();
  // In a new view: a view whose process died shows a page loaded into it
  // again, but the engine neither asks about its navigations (the button)
  // nor reliably reports its next death.
  const bool had_focus = gtk_widget_has_focus(GTK_WIDGET(self->view_));
  self->close_view(self->view_);
  self->open_view();
  if (had_focus) gtk_widget_grab_focus(GTK_WIDGET(self->view_));
  self->load();
  if (self->renewed_) self->renewed_(self->view_);
  return G_SOURCE_REMOVE;
}

gboolean ProgramPage::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                       WebKitPolicyDecisionType type, gpointer data) {
  auto* self = static_cast<ProgramPage*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // Only the page itself is ever shown here; the button's navigation
  // becomes a press, and nothing else goes anywhere.
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string_view target = uri ? uri : "";
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && target == "about:blank") {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && target.starts_with(kButtonAddress) &&
      !self->press_) {
    // Not from inside WebKit's own decision: the press may replace this view.
    self->press_ = g_idle_add(on_press, self);
  }
  return TRUE;
}

gboolean ProgramPage::on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                      WebKitHitTestResult*, gpointer) {
  return TRUE;  // no "Reload", "Back" or "Inspect" on this page
}

}  // namespace qelvo::shell::gtk
