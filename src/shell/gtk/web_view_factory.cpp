#include "shell/gtk/web_view_factory.h"

#include <string>
#include <vector>

#include "shell/gtk/ipc_script.h"
#include "shell/gtk/web_process_sandbox.h"
#include "shell/path_text.h"
#include "shell/startup_marks.h"

namespace qelvo::shell::gtk {

namespace {

// The name after the engine's standard user agent.
constexpr const char* kApplicationName = "QelvoChat";

// "en_US.UTF-8" → "en-US"; the C locale names say nothing about the user.
std::vector<std::string> preferred_languages() {
  std::vector<std::string> languages;
  for (const gchar* const* name = g_get_language_names(); *name; ++name) {
    std::string tag(*name);
    if (tag == "C" || tag == "POSIX" || tag.find_first_of(".@") != std::string::npos) continue;
    for (char& c : tag) {
      if (c == '_') c = '-';
    }
    languages.push_back(tag);
  }
  return languages;
}

WebKitWebContext* make_context(const WindowSpec& plan) {
  WebKitWebsiteDataManager* data_manager = nullptr;
  if (plan.data_folder) {
    const std::string& folder = *plan.data_folder;
    const std::string cache = joined_path(folder, "cache");
    data_manager = webkit_website_data_manager_new("base-data-directory", folder.c_str(),
                                                   "base-cache-directory", cache.c_str(), nullptr);
  } else {
    data_manager = webkit_website_data_manager_new(nullptr);
  }
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data_manager);
  // Before the context starts any web process: the engine refuses it later.
  sandbox_web_processes(context);
  startup_mark("sandbox answered");

  if (plan.data_folder) {
    const std::string cookies = joined_path(*plan.data_folder, "cookies.sqlite");
    webkit_cookie_manager_set_persistent_storage(
        webkit_website_data_manager_get_cookie_manager(data_manager), cookies.c_str(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  }
  g_object_unref(data_manager);

  const auto languages = preferred_languages();
  if (!languages.empty()) {
    std::vector<const gchar*> list;
    for (const auto& language : languages) list.push_back(language.c_str());
    list.push_back(nullptr);
    webkit_web_context_set_preferred_languages(context, list.data());
  }
  return context;
}

void apply_fixed_settings(WebKitWebView* web_view, const WindowEntry& entry) {
  WebKitSettings* settings = webkit_web_view_get_settings(web_view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_javascript(settings, TRUE);
  // Page-set text stays on the page; there is no status bar to show it in.
  //
  // The program's scripts speak only under this view's exact agent
  // (ipc_script.h). The engine's own agent will not do for that: at the
  // hosts of its site-specific quirks the engine gives a popup its standard
  // agent, which is the very same text. With the program's name after it,
  // the main view's agent is one no quirk hands out.
  if (entry.user_agent) {
    webkit_settings_set_user_agent(settings, entry.user_agent->c_str());
  } else {
    webkit_settings_set_user_agent_with_application_details(settings, kApplicationName, nullptr);
  }
  if (entry.transparent) {
    const GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(web_view, &clear);
  }
}

}  // namespace

WebKitWebView* make_web_view(const WindowSpec& plan, std::string_view secret) {
  WebKitWebContext* context = make_context(plan);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  auto* web_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                                "user-content-manager", content, nullptr));
  g_object_unref(context);
  apply_fixed_settings(web_view, *plan.entry);
  // The scripts tell the main view from its popups by this exact text.
  const std::string agent = webkit_settings_get_user_agent(webkit_web_view_get_settings(web_view));

  // World null: the page's own.
  const auto add = [content](const std::string& source, const char* world,
                             WebKitUserContentInjectedFrames frames) {
    constexpr auto time = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
    WebKitUserScript* script =
        world ? webkit_user_script_new_for_world(source.c_str(), frames, time, world, nullptr,
                                                 nullptr)
              : webkit_user_script_new(source.c_str(), frames, time, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  };
  constexpr auto top = WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
  add(linux_ipc_script(secret, kMessageChannel, agent), kChannelWorld, top);
  add(in_main_view_only(page_ipc_script(), agent), nullptr, top);
  add(in_main_view_only(page_print_script(), agent), nullptr,
      WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES);
  for (const auto& source : plan.page_scripts) {
    add(in_main_view_only(source, agent), nullptr, top);
  }
  webkit_user_content_manager_register_script_message_handler_in_world(content, kMessageChannel,
                                                                       kChannelWorld);
  g_object_unref(content);
  startup_mark("web view made");
  return web_view;
}

}  // namespace qelvo::shell::gtk
