// Windows that pages open for themselves (window.open, a link or form aimed
// at a new window): a plain window around a web view related to the opener,
// so that window.opener works both ways.
//
// A popup is not the service's window. It gets no bridge and none of the
// program's page scripts (shell/gtk/popup_mark.h), the shell core never hears
// of it, and it goes when the window that owns it goes.
#pragma once

#include <webkit2/webkit2.h>

#include <list>
#include <memory>

namespace qelvo::shell::gtk {

class PopupWindow;

class Popups {
 public:
  // `opener` gets popups from now on. Popups that open popups add to the
  // same set.
  explicit Popups(WebKitWebView* opener);
  ~Popups();  // closes every popup still open
  Popups(const Popups&) = delete;
  Popups& operator=(const Popups&) = delete;

 private:
  friend class PopupWindow;
  static GtkWidget* on_create(WebKitWebView* opener, WebKitNavigationAction*, gpointer self);
  // Called by a popup whose window has been destroyed.
  void closed(PopupWindow* popup);
  static gboolean forget_closed(gpointer self);

  WebKitWebView* opener_;
  std::list<std::unique_ptr<PopupWindow>> open_;
  std::list<std::unique_ptr<PopupWindow>> closed_;  // freed once their signal is over
  guint forget_source_ = 0;
};

}  // namespace qelvo::shell::gtk
