#include "shell/gtk/browsing_defaults.h"

namespace qelvo::shell::gtk {

BrowsingDefaults::BrowsingDefaults(GtkWindow* window, WebKitWebView* web_view, GtkWidget* view_area)
    : overlay_(GTK_WIDGET(g_object_ref_sink(gtk_overlay_new()))),
      notice_(GTK_OVERLAY(overlay_)),
      downloads_(webkit_web_view_get_context(web_view), notice_),
      prompts_(web_view, window),
      popups_(web_view) {
  gtk_container_add(GTK_CONTAINER(overlay_), view_area);
  Downloads::attach(web_view);
  WebKitSettings* settings = webkit_web_view_get_settings(web_view);
  // Without it getUserMedia does not exist, and voice input could not ask
  // for the microphone at all.
  webkit_settings_set_enable_media_stream(settings, TRUE);
  // As WebView2 does: a page may open a window without a click first.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
}

BrowsingDefaults::~BrowsingDefaults() {
  g_object_unref(overlay_);
}

}  // namespace qelvo::shell::gtk
