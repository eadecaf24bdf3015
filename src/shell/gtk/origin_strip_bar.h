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
  // Goes at the top of `column`, above the web view. Its widgets are made the
  // first time there is something to show: most windows only ever show the
  // service, and never need them. `back` is what the button does; no button
  // without it (a popup).
  explicit OriginStripBar(GtkBox* column, std::function<void()> back = {});
  ~OriginStripBar();
  OriginStripBar(const OriginStripBar&) = delete;
  OriginStripBar& operator=(const OriginStripBar&) = delete;

  // Shows `text`, or hides the strip for none.
  void show(const std::optional<StripText>& text);
  // The height the strip asks for while shown, else 0.
  int natural_height() const;

 private:
  void build();
  static void on_back(GtkButton*, gpointer self);

  GtkBox* column_;
  GtkWidget* box_ = nullptr;  // our reference, once built
  GtkWidget* warning_ = nullptr;
  GtkWidget* origin_ = nullptr;
  std::function<void()> back_;
};

}  // namespace qelvo::shell::gtk
