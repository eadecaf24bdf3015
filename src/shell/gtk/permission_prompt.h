// Permission requests of one web view: the user answers them in a small
// prompt, modal to that web view's window alone, that names the page's
// origin and what it asks for. What an answer holds for: permission_answers.h.
//
// The engine does not say which frame asks. A frame of another origin can
// ask only where the document gave it the permission (the engine keeps to
// the permissions policy), and its request then comes under the document's
// origin, which chose to share it. A document that has no web origin to show
// (about:blank, data:) is denied without a prompt.
#pragma once

#include <webkit2/webkit2.h>

#include <deque>
#include <string>

#include "shell/gtk/permission_answers.h"

namespace qelvo::shell::gtk {

class PermissionPrompts {
 public:
  // Prompts are shown over `parent`, the window that holds `web_view`, and
  // block only it: `parent` gets a window group of its own.
  PermissionPrompts(WebKitWebView* web_view, GtkWindow* parent);
  ~PermissionPrompts();
  PermissionPrompts(const PermissionPrompts&) = delete;
  PermissionPrompts& operator=(const PermissionPrompts&) = delete;

 private:
  struct Pending {
    WebKitPermissionRequest* request;  // one reference held
    std::string origin;
    Purpose purpose;
  };

  void ask(WebKitPermissionRequest* request, Purpose purpose);
  void show_next();
  void answer(const Pending& asked, bool allow);
  // Denies whatever is waiting and closes the prompt: the document that
  // asked is gone.
  void drop_all();
  void close_dialog();

  static gboolean on_request(WebKitWebView*, WebKitPermissionRequest*, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self);
  static void on_response(GtkDialog*, gint response, gpointer self);

  WebKitWebView* web_view_;
  GtkWindow* parent_;
  // The origin of the shown document (a load in progress has not replaced it
  // yet); empty when it has none that can be shown.
  std::string origin_;
  PermissionAnswers answers_;
  std::deque<Pending> waiting_;
  GtkWidget* dialog_ = nullptr;  // shows waiting_.front()
};

}  // namespace qelvo::shell::gtk
