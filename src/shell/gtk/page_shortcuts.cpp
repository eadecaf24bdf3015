#include "shell/gtk/page_shortcuts.h"

namespace qelvo::shell::gtk {

namespace {

// The page tells the channel, and then calls print(), within one task.
constexpr gint64 kAskedMicroseconds = G_USEC_PER_SEC;

// Shows the dialog for `operation`, which this takes, and waits until it
// closes; printing goes on after it, until the operation is finished.
// Whoever called may be gone by then: the window can close meanwhile.
WebKitPrintOperationResponse run_print_dialog(
    WebKitPrintOperation* operation, GtkWindow* parent,
    const std::shared_ptr<PageShortcuts::Printing>& state) {
  g_signal_connect(operation, "finished",
                   G_CALLBACK(+[](WebKitPrintOperation* done, gpointer) { g_object_unref(done); }),
                   nullptr);
  state->dialog_up = true;
  const auto response = webkit_print_operation_run_dialog(operation, parent);
  state->dialog_up = false;
  if (response != WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) g_object_unref(operation);
  return response;
}

}  // namespace

PageShortcuts::PageShortcuts(GtkWindow* window, WebKitWebView* web_view, GtkOverlay* overlay,
                             std::function<void(GtkWidget* entry)> find_entry_made)
    : window_(window),
      web_view_(WEBKIT_WEB_VIEW(g_object_ref(web_view))),
      find_bar_(web_view, overlay, std::move(find_entry_made)) {
  g_signal_connect(window_, "key-press-event", G_CALLBACK(on_key_before_page), this);
  // After the window's own handler, which offers the key to the focused
  // widget first: the web view (and so the page), or the find bar's entry.
  // What reaches us is what they left.
  g_signal_connect_after(window_, "key-press-event", G_CALLBACK(on_key_after_page), this);
  g_signal_connect(web_view_, "print", G_CALLBACK(on_page_print), this);
}

PageShortcuts::~PageShortcuts() {
  g_signal_handlers_disconnect_by_data(window_, this);
  g_signal_handlers_disconnect_by_data(web_view_, this);
  if (print_source_) g_source_remove(print_source_);
  g_object_unref(web_view_);
}

bool PageShortcuts::run_key(const GdkEventKey* event, KeyTurn turn) {
  const auto command =
      page_command_for(event->keyval, static_cast<GdkModifierType>(event->state), turn);
  if (command) run(*command);
  return command.has_value();
}

gboolean PageShortcuts::on_key_before_page(GtkWidget*, GdkEventKey* event, gpointer self) {
  return static_cast<PageShortcuts*>(self)->run_key(event, KeyTurn::kBeforePage);
}

gboolean PageShortcuts::on_key_after_page(GtkWidget*, GdkEventKey* event, gpointer self) {
  return static_cast<PageShortcuts*>(self)->run_key(event, KeyTurn::kAfterPage);
}

void PageShortcuts::run(PageCommand command) {
  switch (command) {
    case PageCommand::kReload:
      webkit_web_view_reload(web_view_);
      break;
    case PageCommand::kReloadBypassingCache:
      webkit_web_view_reload_bypass_cache(web_view_);
      break;
    case PageCommand::kBack:
      if (webkit_web_view_can_go_back(web_view_)) webkit_web_view_go_back(web_view_);
      break;
    case PageCommand::kForward:
      if (webkit_web_view_can_go_forward(web_view_)) webkit_web_view_go_forward(web_view_);
      break;
    case PageCommand::kPrint:
      print();
      break;
    case PageCommand::kFind:
      find_bar_.open();
      break;
    case PageCommand::kFindNext:
      find_bar_.next();
      break;
    case PageCommand::kFindPrevious:
      find_bar_.previous();
      break;
  }
}

void PageShortcuts::print() {
  // One dialog at a time: it is modal only to its own window group, and the
  // window keeps taking keys while it is up.
  if (printing_->dialog_up || print_source_) return;
  // The dialog runs an event loop of its own until it closes. Not from inside
  // the key's handling, which the engine itself is in the middle of.
  print_source_ = g_idle_add(
      +[](gpointer data) -> gboolean {
        auto* self = static_cast<PageShortcuts*>(data);
        self->print_source_ = 0;
        WebKitPrintOperation* operation = webkit_print_operation_new(self->web_view_);
        run_print_dialog(operation, self->window_, self->printing_);
        return G_SOURCE_REMOVE;
      },
      this);
}

void PageShortcuts::page_asked_to_print() {
  printing_->asked = g_get_monotonic_time();
}

gboolean PageShortcuts::on_page_print(WebKitWebView*, WebKitPrintOperation* operation,
                                      gpointer data) {
  auto* self = static_cast<PageShortcuts*>(data);
  const std::shared_ptr<Printing> state = self->printing_;
  const bool asked = state->asked && g_get_monotonic_time() - state->asked <= kAskedMicroseconds;
  state->asked = 0;
  // Refused without a word, as a browser does: the page's print() returns.
  if (!asked || state->dialog_up || self->print_source_ || !state->pacer.take(PacingClock::now())) {
    return TRUE;
  }
  // The engine's own dialog, which prints the frame that asked (the public
  // call would print the whole page). The engine lets its operation go once
  // the dialog is closed, or, if the user printed, once printing is done:
  // the pause starts then.
  g_object_weak_ref(
      G_OBJECT(operation),
      +[](gpointer data, GObject*) {
        auto* held = static_cast<std::shared_ptr<Printing>*>(data);
        (*held)->pacer.closed(PacingClock::now());
        delete held;
      },
      new std::shared_ptr<Printing>(state));
  return FALSE;
}

}  // namespace qelvo::shell::gtk
