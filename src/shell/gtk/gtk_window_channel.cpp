// The window's channel: the page's script messages and batches, through
// the document gate, on to the shell or to the resize edges.
#include "shell/gtk/gtk_window.h"
#include "shell/gtk/page_shortcuts.h"

namespace qelvo::shell::gtk {

namespace {

// Item `index` of a batch appended to `out` if it is a text; false, and
// nothing appended, for anything else.
bool append_item_text(JSCValue* batch, guint index, std::string& out) {
  JSCValue* item = jsc_value_object_get_property_at_index(batch, index);
  const bool text = jsc_value_is_string(item);
  if (text) {
    gchar* chars = jsc_value_to_string(item);
    out += chars;
    g_free(chars);
  }
  g_object_unref(item);
  return text;
}

}  // namespace

void GtkNativeWindow::on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                        gpointer data) {
  auto* self = static_cast<GtkNativeWindow*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (jsc_value_is_array(value)) {
    self->receive_batch(value);
    return;
  }
  if (!jsc_value_is_string(value)) return;  // only texts and batches are bridge messages
  gchar* text = jsc_value_to_string(value);
  std::string_view message(text);
  // Only the channel's own script knows the secret; anything else that
  // reached the handler is dropped unanswered.
  if (message.starts_with(self->secret_)) {
    self->receive(self->documents_.receive(message.substr(self->secret_.size())));
  }
  g_free(text);
}

void GtkNativeWindow::receive_batch(JSCValue* batch) {
  // The first item is the frame's head, secret first; each further item is
  // one text under that head.
  std::string head;
  if (!append_item_text(batch, 0, head) || !head.starts_with(secret_)) return;
  head.erase(0, secret_.size());

  JSCValue* length_value = jsc_value_object_get_property(batch, "length");
  const int32_t length = jsc_value_to_int32(length_value);
  g_object_unref(length_value);
  // What a text sets off can close this window before the batch is done.
  const std::shared_ptr<bool> alive = alive_;
  std::string frame = head;
  for (int32_t i = 1; i < length && *alive; ++i) {
    frame.resize(head.size());
    if (append_item_text(batch, static_cast<guint>(i), frame)) {
      receive(documents_.receive(frame));
    }
  }
}

void GtkNativeWindow::receive(DocumentGate::Outcome outcome) {
  if (auto* shown = std::get_if<DocumentShown>(&outcome)) {
    raise(std::move(*shown));
  } else if (auto* text = std::get_if<std::string>(&outcome)) {
    if (*text == kMouseMoveMessage || *text == kLeftMouseDownMessage) {
      on_mouse_report(*text == kLeftMouseDownMessage);
    } else if (events_) {
      events_->on_page_message(std::move(*text));
    }
  } else if (auto* signal = std::get_if<PageSignal>(&outcome)) {
    if (*signal == PageSignal::kUserGesture && external_) external_->user_gesture();
    if (*signal == PageSignal::kPrintAsked && shortcuts_) shortcuts_->page_asked_to_print();
  }
}

}  // namespace qelvo::shell::gtk
