// The scripts every document in a window gets before its own: the page half
// of the bridge.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qelvo {
struct AppSettings;
}

namespace qelvo::bridge {

struct PageScriptSettings {
  bool freeze_object_prototype = false;
  bool inject_global_api = false;
  // The scheme of convertFileSrc addresses: "http" when set, else "https".
  bool local_content_over_http = false;
};

PageScriptSettings page_script_settings(const AppSettings& settings);

// The post-message, metadata and main scripts, in the order the web view must
// register them. `labels` lists every window known now, `label` included.
std::vector<std::string> build_page_scripts(std::string_view label,
                                            const std::vector<std::string>& labels,
                                            const PageScriptSettings& settings);

// Drops the closed window from the metadata of a page that is still open.
// `label` must obey the window label rule (no quotes, no backslashes).
std::string window_closed_script(std::string_view label);

// Window property names of the event-delivery function and the listener
// registry: random UUIDs, made on first use and the same for the rest of the
// process, so that a page cannot know them in advance.
struct PageNames {
  std::string event_delivery_function;
  std::string listener_registry;
};
const PageNames& page_names();

}  // namespace qelvo::bridge
