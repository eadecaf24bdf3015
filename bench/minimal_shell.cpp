// The least a GTK + WebKitGTK program can do to answer a page: one window, one
// web view, and a message handler that evaluates each posted text as a script
// without looking at it. The engine figures of the real program are measured
// against this.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "startup_mark.h"

namespace {

void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  static bool marked = false;
  if (!marked) {
    marked = true;
    qelvo::bench::write_startup_mark();
  }
  auto* web_view = static_cast<WebKitWebView*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  gchar* text = jsc_value_to_string(value);
  webkit_web_view_evaluate_javascript(web_view, text, -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
  g_free(text);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc < 2) return 2;
  // "--sandbox": page content in the engine's web process sandbox, as ours
  // runs it wherever the machine can make its namespaces.
  if (argc > 2 && g_strcmp0(argv[2], "--sandbox") == 0) {
    webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), TRUE);
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Minimal");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(content, "echo");
  auto* web_view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr));
  g_signal_connect(content, "script-message-received::echo", G_CALLBACK(on_message), web_view);
  g_object_unref(content);

  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(web_view));
  webkit_web_view_load_uri(web_view, argv[1]);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
