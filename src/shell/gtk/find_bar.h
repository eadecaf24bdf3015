// Find in page: a small bar over the top of the page that finds as the user
// types, steps through the matches and counts them. It lives in the window's
// overlay, beside the download notice, and is a GTK widget: nothing of it is
// in the page, which cannot see it, reach it or read what is typed in it.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>

#include "support/url/url.h"

namespace qelvo::shell::gtk {

// The count as the bar shows it; `limit` is the most the bar counts.
std::string match_count_text(guint count, guint limit);

class FindBar {
 public:
  // Finds in `web_view`, whose window holds `overlay`. The bar's widgets are
  // made when it first opens, and `entry_made` is then told of its entry.
  FindBar(WebKitWebView* web_view, GtkOverlay* overlay,
          std::function<void(GtkWidget* entry)> entry_made);
  ~FindBar();
  FindBar(const FindBar&) = delete;
  FindBar& operator=(const FindBar&) = delete;

  // Shows the bar with the keyboard in its entry, and finds what the entry
  // still holds from the last time.
  void open();
  // Hides the bar, takes the marks off the page and gives the page the
  // keyboard back.
  void close();
  bool is_open() const;
  // Goes to the next or the previous match, the first and the last wrapping
  // round; opens the bar when it is closed.
  void next();
  void previous();

  // Null until the bar first opens.
  GtkWidget* entry() const { return entry_; }

 private:
  void build();
  void find();
  void show_count(guint count);

  static void on_search_changed(GtkSearchEntry*, gpointer self);
  static void on_activate(GtkEntry*, gpointer self);
  static void on_stop(GtkSearchEntry*, gpointer self);
  static void on_next(gpointer self);
  static void on_previous(gpointer self);
  static gboolean on_entry_key(GtkWidget*, GdkEventKey* event, gpointer self);
  static void on_counted(WebKitFindController*, guint count, gpointer self);
  static void on_not_found(WebKitFindController*, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self);

  WebKitWebView* web_view_;
  WebKitFindController* finder_;
  GtkOverlay* overlay_;
  std::function<void(GtkWidget*)> entry_made_;
  GtkWidget* revealer_ = nullptr;  // our reference, once built
  GtkWidget* entry_ = nullptr;
  GtkWidget* count_ = nullptr;
  GtkWidget* previous_ = nullptr;
  GtkWidget* next_ = nullptr;
  GtkWidget* close_ = nullptr;
  // The origin of the document the bar searches, since its commit.
  std::optional<url::Url> origin_;
};

}  // namespace qelvo::shell::gtk
