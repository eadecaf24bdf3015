// The strip above the page of a window that shows something other than the
// service (shell/origin_strip.h): the origin it shows, "Not secure" for plain
// http, and in the main window a button back to the service. A GTK widget
// beside the web view, not part of the page: nothing in the page can reach,
// cover or restyle it.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>

#include "shell/origin_strip.h"

namespace qelvo::shell::gtk {

class OriginStripBar {
 public:
  // `back` is what the button does; no button without it (a popup).
  explicit OriginStripBar(std::function<void()> back = {});
  ~OriginStripBar();
  OriginStripBar(const OriginStripBar&) = delete;
  OriginStripBar& operator=(const OriginStripBar&) = delete;

  // To be packed above the web view; hidden until show() says otherwise.
  GtkWidget* widget() const { return box_; }
  // Shows `text`, or hides the strip for none.
  void show(const std::optional<StripText>& text);

 private:
  static void on_back(GtkButton*, gpointer self);

  GtkWidget* box_;  // our reference
  GtkWidget* warning_;
  GtkWidget* origin_;
  std::function<void()> back_;
};

}  // namespace qelvo::shell::gtk
