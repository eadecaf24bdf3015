#include "shell/gtk/download_gate.h"

namespace qelvo::shell::gtk {

namespace {

constexpr const char* kGateKey = "qelvo-download-gate";
// A download follows the click that asked for it once the server answers.
constexpr gint64 kGestureMicroseconds = 5 * G_USEC_PER_SEC;
// Long enough that a page cannot fill the folder, short enough that a page
// the user stays on may offer a second file on its own.
constexpr gint64 kAutomaticPauseMicroseconds = 30 * G_USEC_PER_SEC;

struct Gate {
  // When the last click or key press came, not yet used by a download.
  gint64 gesture = 0;
  gint64 last_automatic = 0;  // 0: none yet
};

gboolean on_input(GtkWidget* widget, GdkEvent*, gpointer) {
  auto* gate = static_cast<Gate*>(g_object_get_data(G_OBJECT(widget), kGateKey));
  if (gate) gate->gesture = g_get_monotonic_time();
  return FALSE;  // the page still gets it
}

}  // namespace

void watch_download_gestures(WebKitWebView* web_view) {
  if (g_object_get_data(G_OBJECT(web_view), kGateKey)) return;
  g_object_set_data_full(G_OBJECT(web_view), kGateKey, new Gate{},
                         [](gpointer gate) { delete static_cast<Gate*>(gate); });
  g_signal_connect(web_view, "button-press-event", G_CALLBACK(on_input), nullptr);
  g_signal_connect(web_view, "key-press-event", G_CALLBACK(on_input), nullptr);
}

bool may_start_download(WebKitWebView* web_view) {
  auto* gate =
      web_view ? static_cast<Gate*>(g_object_get_data(G_OBJECT(web_view), kGateKey)) : nullptr;
  if (!gate) return true;
  const gint64 now = g_get_monotonic_time();
  if (gate->gesture && now - gate->gesture <= kGestureMicroseconds) {
    gate->gesture = 0;  // one action, one download
    return true;
  }
  if (gate->last_automatic && now - gate->last_automatic < kAutomaticPauseMicroseconds) {
    return false;
  }
  gate->last_automatic = now;
  return true;
}

}  // namespace qelvo::shell::gtk
