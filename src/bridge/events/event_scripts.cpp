/*
 * Builds the JavaScript texts that add a listener to a page's registry, remove one from it, and
 * hand one event to the page's delivery function. The registry hangs on the page's window object
 * and maps an event name to an array of entries; adding and removing agree on that shape and on
 * the listener id. Delivery does not read the registry here, but calls a page function with texts
 * that EventData::make has already turned into JSON.
 */
#include "bridge/events/event_scripts.h"

namespace qelvo::bridge {

namespace {

std::string single_quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '\'';
  out += text;
  out += '\'';
  return out;
}

}  // namespace

EventData EventData::make(std::string_view event, std::string_view sender_label,
                          const std::optional<json::Value>& payload) {
  // An absent payload and a payload holding JSON null both become the text null, so the page
  // cannot tell them apart.
  return {json::quote(event), json::quote(sender_label),
          payload ? json::to_string(*payload) : std::string("null")};
}

std::string listen_script(std::string_view registry, std::string_view event, uint32_t listener_id,
                          const std::optional<std::string>& target_label, uint64_t callback_id) {
  const std::string reg(registry);
  const std::string name = single_quoted(event);
  std::string script;
  script += "\n    (function () {\n      if (window['" + reg;
  script += "'] === void 0) {\n        Object.defineProperty(window, '" + reg;
  // Object.create(null) inherits nothing, so an event named toString is not taken for an existing
  // list.
  script += "', { value: Object.create(null) });\n      }\n      if (window['" + reg;
  script += "'][" + name;
  script += "] === void 0) {\n        Object.defineProperty(window['" + reg;
  script += "'], " + name;
  script += ", { value: [] });\n      }\n      const eventListeners = window['" + reg;
  script += "'][" + name;
  script += "]\n      const listener = {\n        id: " + std::to_string(listener_id);
  script += ",\n        windowLabel: " + (target_label ? single_quoted(*target_label) : "null");
  script += ",\n        handler: window['_" + std::to_string(callback_id) + "']";
  script += "\n      };\n      eventListeners.push(listener);\n    })()\n  ";
  return script;
}

std::string unlisten_script(std::string_view registry, std::string_view event,
                            uint32_t listener_id) {
  const std::string reg(registry);
  const std::string name(event);
  std::string script;
  script += "\n      (function () {\n        const listeners = (window['" + reg;
  script += "'] || {})['" + name;
  script += "']\n        if (listeners) {\n          const index = window['" + reg;
  script += "']['" + name;
  // findIndex gives -1 for an unknown id, and splice(-1, 1) would remove the last listener, hence
  // the index check.
  script += "'].findIndex(e => e.id === " + std::to_string(listener_id);
  script += ")\n          if (index > -1) {\n            window['" + reg;
  script += "']['" + name;
  script += "'].splice(index, 1)\n          }\n        }\n      })()\n    ";
  return script;
}

std::string delivery_script(std::string_view delivery_function, const EventData& data) {
  std::string script = "(function () { const fn = window['";
  script += delivery_function;
  script += "']; fn && fn({event: " + data.event;
  script += ", windowLabel: " + data.window_label;
  script += ", payload: " + data.payload;
  script += "}) })()";
  return script;
}

}  // namespace qelvo::bridge
