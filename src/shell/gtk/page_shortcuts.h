// The keys a desktop browser answers for its page (page_keys.h), on one
// window and its web view: reload, back and forward, print, find in page;
// and print() from the page itself.
//
// The page comes first. The window hears a key only when the web view hands
// it back unconsumed: the engine sends every key to the page, and gives it
// to the widget hierarchy again only if no handler of the page cancelled it.
// So a page that takes Ctrl+R for itself keeps it, as in the Windows edition.
// The arrow keys never come back (page_keys.h): Alt+Left and Alt+Right are
// taken before the page sees them.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>

#include "shell/gtk/find_bar.h"
#include "shell/gtk/page_keys.h"
#include "shell/page_pacing.h"

namespace qelvo::shell::gtk {

class PageShortcuts {
 public:
  // Whether a print dialog is up, and how soon the page may print again.
  struct Printing {
    bool dialog_up = false;  // Ctrl+P's
    ScriptPrintPacer pacer;  // the page's dialogs
    gint64 asked = 0;        // when the service's document last said it prints
  };

  // `overlay` is the window's content; the find bar goes into it, and
  // `find_entry_made` is told of its entry when the bar is first opened.
  PageShortcuts(GtkWindow* window, WebKitWebView* web_view, GtkOverlay* overlay,
                std::function<void(GtkWidget* entry)> find_entry_made);
  ~PageShortcuts();
  PageShortcuts(const PageShortcuts&) = delete;
  PageShortcuts& operator=(const PageShortcuts&) = delete;

  void run(PageCommand command);
  // The shown document's channel says that it, or a frame of its origin, is
  // about to call print(): the print signal that follows is the service's.
  void page_asked_to_print();
  // The find bar's entry, null until it is first opened: the keyboard there
  // is still in the window.
  GtkWidget* find_entry() const { return find_bar_.entry(); }

 private:
  void print();
  // print() from page code: served only when the service's document asked
  // just before, one dialog at a time, and paced (shell/page_pacing.h).
  static gboolean on_page_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer self);
  bool run_key(const GdkEventKey* event, KeyTurn turn);
  static gboolean on_key_before_page(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean on_key_after_page(GtkWidget*, GdkEventKey* event, gpointer self);

  GtkWindow* window_;
  WebKitWebView* web_view_;  // our reference
  FindBar find_bar_;
  // Shared with the dialog, which can outlive us: it runs an event loop of
  // its own.
  std::shared_ptr<Printing> printing_ = std::make_shared<Printing>();
  guint print_source_ = 0;
};

}  // namespace qelvo::shell::gtk
