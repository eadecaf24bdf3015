// What a browser gives a page without being asked, and the engine here does
// not: popup windows, prompts for permissions, and downloads saved where the
// user keeps them.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/gtk/download_notice.h"
#include "shell/gtk/downloads.h"
#include "shell/gtk/permission_prompt.h"
#include "shell/gtk/popup_window.h"

namespace qelvo::shell::gtk {

class BrowsingDefaults {
 public:
  // For the web view of `window`, shown inside `view_area`, which must not
  // yet be in the window.
  BrowsingDefaults(GtkWindow* window, WebKitWebView* web_view, GtkWidget* view_area);
  ~BrowsingDefaults();
  BrowsingDefaults(const BrowsingDefaults&) = delete;
  BrowsingDefaults& operator=(const BrowsingDefaults&) = delete;

  // The view area with the download notice over it: the window's content.
  GtkWidget* content() const { return overlay_; }

 private:
  GtkWidget* overlay_;
  DownloadNotice notice_;
  Downloads downloads_;
  PermissionPrompts prompts_;
  Popups popups_;
};

}  // namespace qelvo::shell::gtk
