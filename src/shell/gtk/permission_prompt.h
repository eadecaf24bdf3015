// Permission requests of one web view: the user answers them in a small
// modal prompt that names the page's origin and what it asks for.
//
// An answer holds for the document that asked: the same request from the
// same document is answered again without a prompt, and the next document
// asks anew. Nothing is written to the profile, because the program has no
// place where the user could take a saved answer back.
#pragma once

#include <webkit2/webkit2.h>

#include <deque>
#include <map>
#include <string>
#include <utility>

namespace qelvo::shell::gtk {

class PermissionPrompts {
 public:
  // Prompts are shown over `parent`, the window that holds `web_view`.
  PermissionPrompts(WebKitWebView* web_view, GtkWindow* parent);
  ~PermissionPrompts();
  PermissionPrompts(const PermissionPrompts&) = delete;
  PermissionPrompts& operator=(const PermissionPrompts&) = delete;

 private:
  struct Pending {
    WebKitPermissionRequest* request;  // one reference held
    std::string purpose;
  };

  void ask(WebKitPermissionRequest* request, std::string purpose);
  void show_next();
  void answer(WebKitPermissionRequest* request, const std::string& purpose, bool allow);
  // Denies whatever is waiting and closes the prompt: the document that
  // asked is gone.
  void drop_all();
  void close_dialog();

  static gboolean on_request(WebKitWebView*, WebKitPermissionRequest*, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self);
  static void on_response(GtkDialog*, gint response, gpointer self);

  WebKitWebView* web_view_;
  GtkWindow* parent_;
  // The origin of the shown document: a load in progress has not replaced it yet.
  std::string origin_;
  std::map<std::string, bool> answers_;  // purpose → allowed, for this document
  std::deque<Pending> waiting_;
  GtkWidget* dialog_ = nullptr;  // shows waiting_.front()
};

}  // namespace qelvo::shell::gtk
