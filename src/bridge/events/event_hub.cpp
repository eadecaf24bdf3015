#include "bridge/events/event_hub.h"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "bridge/names.h"
#include "bridge/pixel_records.h"
#include "bridge/scripts/page_scripts.h"
#include "support/random/random.h"

namespace qelvo::bridge {

namespace {

// The engines bring back only the last few pages from their back-forward
// caches (WebKitGTK a handful, Chromium six by default); an older page comes
// back as a fresh load, with a new document id. Past this many, a window's
// record forgets the documents it showed longest ago.
constexpr std::size_t kRememberedDocuments = 16;

shell::ShellError post_failed() {
  return shell::ShellError::from(shell::WindowError{shell::WindowErrorKind::kPostFailed, {}});
}

json::Value paths_value(const std::vector<std::string>& paths) {
  json::Value value = json::Value::array();
  for (const auto& path : paths) value.push_back(path);
  return value;
}

struct SystemEvent {
  const char* suffix;
  std::optional<json::Value> payload;
};

SystemEvent system_event(const shell::FileDrag& drag) {
  return std::visit(
      [](const auto& event) -> SystemEvent {
        using T = std::decay_t<decltype(event)>;
        if constexpr (std::is_same_v<T, shell::FilesOver>) {
          return {"file-drop-hover", paths_value(event.paths)};
        } else if constexpr (std::is_same_v<T, shell::FilesDropped>) {
          return {"file-drop", paths_value(event.paths)};
        } else {
          return {"file-drop-cancelled", std::nullopt};
        }
      },
      drag.event);
}

// What pages hear of a window change; nothing for the window layer's own.
std::optional<SystemEvent> system_event(const shell::WindowChange& change) {
  return std::visit(
      [](const auto& c) -> std::optional<SystemEvent> {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, shell::SizeChanged>) {
          return SystemEvent{"resize", size_value(c.size)};
        } else if constexpr (std::is_same_v<T, shell::PositionChanged>) {
          return SystemEvent{"move", position_value(c.position)};
        } else if constexpr (std::is_same_v<T, shell::CloseAsked>) {
          return SystemEvent{"close-requested", std::nullopt};
        } else if constexpr (std::is_same_v<T, shell::WindowGone>) {
          return SystemEvent{"destroyed", std::nullopt};
        } else if constexpr (std::is_same_v<T, shell::FocusChanged>) {
          return SystemEvent{c.focused ? "focus" : "blur", std::nullopt};
        } else if constexpr (std::is_same_v<T, shell::ScaleChanged>) {
          json::Value payload = json::Value::object();
          payload["scaleFactor"] = c.scale_factor;
          payload["size"] = size_value(c.size);
          return SystemEvent{"scale-change", std::move(payload)};
        } else if constexpr (std::is_same_v<T, shell::FileDrag>) {
          return system_event(c);
        } else if constexpr (std::is_same_v<T, shell::DocumentShown>) {
          return std::nullopt;
        } else {
          static_assert(std::is_same_v<T, shell::ThemeSwitched>);
          return SystemEvent{"theme-changed", json::Value(shell::theme_name(c.theme))};
        }
      },
      change);
}

}  // namespace

EventHub::EventHub(BridgeHost& host) : host_(host) {}

void EventHub::attach(const std::shared_ptr<shell::Window>& window) {
  {
    std::lock_guard lock(records_mutex_);
    records_[window.get()] = std::make_shared<ListenerRecord>();
  }
  // The window owns its listeners: a strong reference here would keep it
  // alive forever.
  window->add_listener(
      [this, weak = std::weak_ptr<shell::Window>(window)](const shell::WindowChange& change) {
        if (auto self = weak.lock()) on_window_change(self, change);
      });
}

void EventHub::on_window_change(const std::shared_ptr<shell::Window>& window,
                                const shell::WindowChange& change) {
  if (const auto* shown = std::get_if<shell::DocumentShown>(&change);
      shown && shown->document.id != shell::kNoDocumentYet) {
    if (auto record = record_of(*window)) {
      std::lock_guard lock(record->mutex);
      record->shown(shown->document.id);
    }
  }

  auto system = system_event(change);
  if (!system) return;
  const std::string name = std::string(kSystemEventPrefix) + system->suffix;

  if (const auto* close = std::get_if<shell::CloseAsked>(&change)) {
    // Only a listener aimed at this very window decides about its close; one
    // that listens to every window merely hears of it.
    if (has_page_listener(*window, {window->label(), name})) close->cancel.cancel();
  }

  // A page that cannot be reached any more has nothing to lose here.
  (void)emit_from_window(*window, name, system->payload);

  if (std::holds_alternative<shell::WindowGone>(change)) window_gone(window);
}

void EventHub::window_gone(const std::shared_ptr<shell::Window>& window) {
  {
    std::lock_guard lock(records_mutex_);
    records_.erase(window.get());
  }
  // The gone window may still be in the table while its listeners run.
  const std::string script = window_closed_script(window->label());
  for (const auto& other : host_.windows()) {
    if (other && other != window) other->evaluate_script(script);
  }
}

Result<json::Value, shell::ShellError> EventHub::run(const EventCommand& command,
                                                     const std::shared_ptr<shell::Window>& caller,
                                                     shell::DocumentId document) {
  if (!caller) return fail(shell::ShellError{shell::ShellErrorKind::kNoSuchWindow, {}, {}, {}});
  return std::visit(
      [&](const auto& c) -> Result<json::Value, shell::ShellError> {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, ListenCommand>) {
          return listen(c, *caller, document);
        } else if constexpr (std::is_same_v<T, UnlistenCommand>) {
          return unlisten(c, *caller, document);
        } else {
          return emit(c, *caller);
        }
      },
      command);
}

// Script and record change together on the UI thread, and only while the
// asking document is still shown. A listener of a document that has been
// replaced must land neither in the next page, which has no such handler,
// nor in the next page's record.
Result<json::Value, shell::ShellError> EventHub::listen(const ListenCommand& command,
                                                        shell::Window& caller,
                                                        shell::DocumentId document) {
  const uint32_t id = random_u32();
  std::string script = listen_script(page_names().listener_registry, command.event, id,
                                     command.window_label, command.handler);
  PageListenerKey key{command.window_label, command.event};
  const bool posted =
      caller.run_in_document(document, [this, document, id, script = std::move(script),
                                        key = std::move(key)](shell::Window& window) {
        window.evaluate_script(script);
        // A window that has already gone has no record, and gets none back.
        if (auto record = record_of(window)) {
          std::lock_guard lock(record->mutex);
          record->shown(document)[key].insert(id);
        }
      });
  if (!posted) return fail(post_failed());
  return json::Value(id);
}

Result<json::Value, shell::ShellError> EventHub::unlisten(const UnlistenCommand& command,
                                                          shell::Window& caller,
                                                          shell::DocumentId document) {
  std::string script =
      unlisten_script(page_names().listener_registry, command.event, command.event_id);
  const bool posted =
      caller.run_in_document(document, [this, document, event_id = command.event_id,
                                        script = std::move(script)](shell::Window& window) {
        window.evaluate_script(script);
        auto record = record_of(window);
        if (!record) return;
        std::lock_guard lock(record->mutex);
        Listeners* listeners = record->find(document);
        if (!listeners) return;
        // The page finds the listener under the event name it was given, but
        // the record drops the id wherever it is: ids are what the page holds
        // on to.
        for (auto it = listeners->begin(); it != listeners->end(); ++it) {
          if (it->second.erase(event_id) == 0) continue;
          if (it->second.empty()) listeners->erase(it);
          break;
        }
      });
  if (!posted) return fail(post_failed());
  return json::Value(nullptr);
}

Result<json::Value, shell::ShellError> EventHub::emit(const EmitCommand& command,
                                                      const shell::Window& caller) {
  // Nothing native listens to page events in this program, so the event
  // goes straight to the pages.
  EmitResult delivered = command.window_label ? emit_to_label(caller, *command.window_label,
                                                              command.event, command.payload)
                                              : emit_to_all(caller, command.event, command.payload);
  if (!delivered) return fail(delivered.take_error());
  return json::Value(nullptr);
}

template <class Selects>
EventHub::EmitResult EventHub::deliver_to(const shell::Window& sender, std::string_view event,
                                          const std::optional<json::Value>& payload,
                                          Selects selects) {
  // Written once for all windows, and only when one of them listens: most
  // window changes reach no page at all.
  std::optional<EventData> data;
  for (const auto& window : host_.windows()) {
    if (!window || !selects(*window)) continue;
    if (!data) data = EventData::make(event, sender.label(), payload);
    if (auto delivered = deliver_event(*window, *data); !delivered) return delivered;
  }
  return {};
}

EventHub::EmitResult EventHub::emit_to_all(const shell::Window& sender, std::string_view event,
                                           const std::optional<json::Value>& payload) {
  return deliver_to(sender, event, payload, [](const shell::Window&) { return true; });
}

EventHub::EmitResult EventHub::emit_to_label(const shell::Window& sender,
                                             std::string_view target_label, std::string_view event,
                                             const std::optional<json::Value>& payload) {
  return deliver_to(sender, event, payload, [target_label](const shell::Window& window) {
    return window.label() == target_label;
  });
}

EventHub::EmitResult EventHub::emit_from_window(const shell::Window& sender, std::string_view event,
                                                const std::optional<json::Value>& payload) {
  const PageListenerKey for_all{std::nullopt, std::string(event)};
  const PageListenerKey for_sender{sender.label(), std::string(event)};
  return deliver_to(sender, event, payload, [&](const shell::Window& window) {
    return has_page_listener(window, for_all) || has_page_listener(window, for_sender);
  });
}

EventHub::EmitResult EventHub::deliver_event(shell::Window& window, const EventData& data) {
  if (!window.evaluate_script(delivery_script(page_names().event_delivery_function, data))) {
    return fail(post_failed());
  }
  return {};
}

bool EventHub::has_page_listener(const shell::Window& window, const PageListenerKey& key) const {
  auto record = record_of(window);
  if (!record) return false;
  std::lock_guard lock(record->mutex);
  const Listeners* listeners = record->find(window.document().id);
  return listeners && listeners->contains(key);
}

EventHub::Listeners* EventHub::ListenerRecord::find(shell::DocumentId document) {
  for (auto& [id, listeners] : documents) {
    if (id == document) return &listeners;
  }
  return nullptr;
}

EventHub::Listeners& EventHub::ListenerRecord::shown(shell::DocumentId document) {
  auto it = std::find_if(documents.begin(), documents.end(),
                         [document](const auto& entry) { return entry.first == document; });
  if (it != documents.end() && it == documents.begin()) return it->second;
  std::pair<shell::DocumentId, Listeners> entry{document, {}};
  if (it != documents.end()) {
    entry = std::move(*it);
    documents.erase(it);
  }
  documents.push_front(std::move(entry));
  if (documents.size() > kRememberedDocuments) documents.pop_back();
  return documents.front().second;
}

std::shared_ptr<EventHub::ListenerRecord> EventHub::record_of(const shell::Window& window) const {
  std::lock_guard lock(records_mutex_);
  auto it = records_.find(&window);
  return it == records_.end() ? nullptr : it->second;
}

}  // namespace qelvo::bridge
