// The least a GTK + WebKitGTK program can do to answer a page: one window, one
// web view, and a message handler that evaluates each posted text as a script
// without looking at it. The engine figures of the real program are measured
// against this.
//
//   qelvo_minimal_shell <address> [--sandbox | --same-work]
//
// "--sandbox": page content in the engine's web process sandbox, as ours runs
// it wherever the machine can make its namespaces. "--same-work": every
// engine feature that ours turns on, each in the least code it takes, so that
// what is left between the two programs is our own: the sandbox, a data folder
// with its cache and cookie file, the user's languages, spell checking in
// them, an agent with the application's name, media streams, windows opened
// without a click, and the handler in a script world of its own that the page
// reaches through an event on the document.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "startup_mark.h"

namespace {

constexpr const char* kWorld = "minimal-echo";

// The only script of the world: the page's texts, handed over as events.
constexpr const char* kRelayScript = R"(
  document.addEventListener('qelvo-echo', (e) => {
    window.webkit.messageHandlers.echo.postMessage(String(e.detail));
  }, true);
)";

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

// "de_DE.UTF-8" → "de_DE"; the C locale says nothing.
std::string language_of(const char* locale) {
  std::string tag = locale ? locale : "";
  tag = tag.substr(0, tag.find_first_of(".@"));
  return tag == "C" || tag == "POSIX" ? std::string() : tag;
}

WebKitWebContext* same_work_context() {
  gchar* folder = g_build_filename(g_get_user_data_dir(), "qelvo-minimal", nullptr);
  gchar* cache = g_build_filename(folder, "cache", nullptr);
  gchar* cookies = g_build_filename(folder, "cookies.sqlite", nullptr);
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", folder, "base-cache-directory", cache, nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(data),
                                               cookies, WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  g_object_unref(data);
  g_free(cookies);
  g_free(cache);
  g_free(folder);

  std::vector<std::string> tags;
  for (const gchar* const* name = g_get_language_names(); *name; ++name) {
    std::string tag = language_of(*name);
    if (tag.empty() || tag != *name) continue;
    for (char& c : tag) c = c == '_' ? '-' : c;
    tags.push_back(tag);
  }
  std::vector<const gchar*> list;
  for (const auto& tag : tags) list.push_back(tag.c_str());
  list.push_back(nullptr);
  if (!tags.empty()) webkit_web_context_set_preferred_languages(context, list.data());

  std::string spelling = language_of(std::getenv("LANG"));
  if (spelling.empty()) spelling = "en_US";
  const gchar* dictionaries[] = {spelling.c_str(), nullptr};
  webkit_web_context_set_spell_checking_languages(context, dictionaries);
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
  return context;
}

}  // namespace

int main(int argc, char** argv) {
  qelvo::bench::mark_phase("main");
  gtk_init(&argc, &argv);
  qelvo::bench::mark_phase("toolkit up");
  if (argc < 2) return 2;
  const std::string mode = argc > 2 ? argv[2] : "";
  const bool same_work = mode == "--same-work";
  if (mode == "--sandbox") {
    webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), TRUE);
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Minimal");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitWebContext* context = same_work ? same_work_context() : nullptr;
  auto* web_view = WEBKIT_WEB_VIEW(
      context ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                             content, nullptr)
              : g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr));
  if (same_work) {
    g_object_unref(context);
    WebKitSettings* settings = webkit_web_view_get_settings(web_view);
    webkit_settings_set_user_agent_with_application_details(settings, "Minimal", nullptr);
    webkit_settings_set_enable_media_stream(settings, TRUE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
    WebKitUserScript* relay = webkit_user_script_new_for_world(
        kRelayScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, relay);
    webkit_user_script_unref(relay);
    webkit_user_content_manager_register_script_message_handler_in_world(content, "echo", kWorld);
  } else {
    webkit_user_content_manager_register_script_message_handler(content, "echo");
  }
  g_signal_connect(content, "script-message-received::echo", G_CALLBACK(on_message), web_view);
  g_object_unref(content);

  qelvo::bench::mark_phase("web view made");
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(web_view));
  qelvo::bench::mark_phase("window set up");
  webkit_web_view_load_uri(web_view, argv[1]);
  qelvo::bench::mark_phase("first request sent");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
