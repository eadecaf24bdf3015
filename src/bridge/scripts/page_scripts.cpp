#include "bridge/scripts/page_scripts.h"

#include <utility>

#include "bridge/names.h"
#include "bridge/scripts/script_sources.h"
#include "settings/app_settings.h"
#include "support/json/json.h"
#include "support/random/random.h"

namespace qelvo::bridge {

namespace {

// Placeholders in the .js files are plain identifiers, so that every file
// parses as it is. A constant placeholder becomes a JSON.parse expression; a
// raw one is pasted in unchanged.
constexpr std::string_view kConstantPrefix = "__QELVO_CONST_";
constexpr std::string_view kRawPrefix = "__QELVO_RAW_";
constexpr std::string_view kPlaceholderEnd = "__";

constexpr const char* kBrownfield = "brownfield";
// The global page API is not part of this program: a build that asks for it
// gets this empty script.
constexpr std::string_view kGlobalApiScript = "";

using Values = std::vector<std::pair<std::string_view, std::string>>;

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

const std::string* find_value(const Values& values, std::string_view name) {
  for (const auto& [key, value] : values) {
    if (key == name) return &value;
  }
  return nullptr;
}

// Replaces each prefix + name + "__" whose name has a value. Others are left
// as they are, so that a misspelt placeholder stays visible in the result.
std::string fill(std::string_view text, std::string_view prefix, const Values& values) {
  std::string out;
  out.reserve(text.size() + 1024);
  size_t at = 0;
  for (size_t start = text.find(prefix); start != std::string_view::npos;
       start = text.find(prefix, at)) {
    size_t end = start + prefix.size();
    while (end < text.size() && is_name_char(text[end])) ++end;
    const std::string_view name = text.substr(start + prefix.size(), end - start - prefix.size());
    const std::string* value = text.substr(end, kPlaceholderEnd.size()) == kPlaceholderEnd
                                   ? find_value(values, name)
                                   : nullptr;
    out.append(text.substr(at, start - at));
    if (value) {
      out += *value;
      at = end + kPlaceholderEnd.size();
    } else {
      out.append(text.substr(start, end - start));
      at = end;
    }
  }
  out.append(text.substr(at));
  return out;
}

// JSON text read back with JSON.parse: whatever the value holds, the script
// sees one well-formed expression.
std::string json_parse_expression(const json::Value& value) {
  std::string out = "JSON.parse('";
  for (char c : json::to_string(value)) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  out += "')";
  return out;
}

std::string fill_constants(std::string_view text, const Values& json_texts) {
  Values expressions;
  expressions.reserve(json_texts.size());
  for (const auto& [name, value] : json_texts) {
    expressions.emplace_back(name, json_parse_expression(json::Value(value)));
  }
  return fill(text, kConstantPrefix, expressions);
}

// Where the main script takes its optional and included parts: a comment
// /*@name@*/ on a line of its own. An empty part takes the line with it.
std::string insert_part(std::string text, std::string_view name, std::string_view part) {
  const std::string marker = "/*@" + std::string(name) + "@*/";
  const size_t at = text.find(marker);
  if (at == std::string::npos) return text;
  if (!part.empty()) return text.replace(at, marker.size(), part);
  const size_t line_start = text.rfind('\n', at) + 1;  // npos + 1 is 0
  const size_t line_end = text.find('\n', at);
  return text.erase(line_start,
                    line_end == std::string::npos ? line_end : line_end + 1 - line_start);
}

}  // namespace

PageScriptSettings page_script_settings(const AppSettings& settings) {
  return {
      .freeze_object_prototype = settings.config.security.freeze_object_prototype,
      .inject_global_api = settings.config.build.inject_global_api,
      .local_content_over_http = settings.config.security.local_content_over_http,
  };
}

std::vector<std::string> build_page_scripts(std::string_view label,
                                            const std::vector<std::string>& labels,
                                            const PageScriptSettings& settings) {
  const PageNames& names = page_names();
  const Values constants = {
      {"postMessageFunction", kPostMessageFunction},
      {"metadataObject", kMetadataObject},
      {"patternDescriptor", kPatternDescriptor},
      {"entryFunction", kEntryFunction},
      {"namespaceObject", kNamespaceObject},
      {"invokeFunction", kInvokeFunction},
      {"listenerRegistry", names.listener_registry},
      {"eventDeliveryFunction", names.event_delivery_function},
      {"pageLoadCommand", kPageLoadCommand},
      {"patternWord", kBrownfield},
      {"moduleField", kModuleField},
      {"reservedCommand", kReservedCommand},
      {"dragRegionAttribute", kDragRegionAttribute},
      {"schemeWord", settings.local_content_over_http ? "http" : "https"},
      {"currentLabel", std::string(label)},
  };

  json::Value label_list = json::Value::array();
  for (const std::string& each : labels) label_list.push_back(each);
  // Already JSON: handed over as its text below, not as one string value.
  const std::string labels_expression = json_parse_expression(label_list);

  std::string main_script(script_sources::kInit);
  main_script = insert_part(std::move(main_script), "freeze",
                            settings.freeze_object_prototype ? script_sources::kFreeze : "");
  main_script = insert_part(std::move(main_script), "globalApi",
                            settings.inject_global_api ? kGlobalApiScript : "");
  main_script = insert_part(std::move(main_script), "core", script_sources::kCore);
  main_script = insert_part(std::move(main_script), "plugins", "");

  std::string metadata =
      fill(script_sources::kMetadata, kConstantPrefix, {{"windowLabels", labels_expression}});
  return {
      fill_constants(script_sources::kPostMessage, constants),
      fill_constants(metadata, constants),
      fill_constants(main_script, constants),
  };
}

std::string window_closed_script(std::string_view label) {
  const std::string with_label =
      fill(script_sources::kWindowClosed, kRawPrefix, {{"label", std::string(label)}});
  return fill_constants(with_label, {{"metadataObject", kMetadataObject}});
}

const PageNames& page_names() {
  static const PageNames names{new_uuid_v4(), new_uuid_v4()};
  return names;
}

}  // namespace qelvo::bridge
