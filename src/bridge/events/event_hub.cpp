#include "bridge/events/event_hub.h"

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

SystemEvent system_event(const shell::WindowChange& change) {
  return std::visit(
      [](const auto& c) -> SystemEvent {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, shell::SizeChanged>) {
          return {"resize", size_value(c.size)};
        } else if constexpr (std::is_same_v<T, shell::PositionChanged>) {
          return {"move", position_value(c.position)};
        } else if constexpr (std::is_same_v<T, shell::CloseAsked>) {
          return {"close-requested", std::nullopt};
        } else if constexpr (std::is_same_v<T, shell::WindowGone>) {
          return {"destroyed", std::nullopt};
        } else if constexpr (std::is_same_v<T, shell::FocusChanged>) {
          return {c.focused ? "focus" : "blur", std::nullopt};
        } else if constexpr (std::is_same_v<T, shell::ScaleChanged>) {
          json::Value payload = json::Value::object();
          payload["scaleFactor"] = c.scale_factor;
          payload["size"] = size_value(c.size);
          return {"scale-change", std::move(payload)};
        } else if constexpr (std::is_same_v<T, shell::FileDrag>) {
          return system_event(c);
        } else {
          static_assert(std::is_same_v<T, shell::ThemeSwitched>);
          return {"theme-changed", json::Value(shell::theme_name(c.theme))};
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
  SystemEvent system = system_event(change);
  const std::string name = std::string(kSystemEventPrefix) + system.suffix;

  if (const auto* close = std::get_if<shell::CloseAsked>(&change)) {
    // Only a listener aimed at this very window decides about its close; one
    // that listens to every window merely hears of it.
    if (has_page_listener(*window, {window->label(), name})) close->cancel.cancel();
  }

  // A page that cannot be reached any more has nothing to lose here.
  (void)emit_from_window(*window, name, system.payload);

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

void EventHub::document_replaced(const shell::Window& window) {
  if (auto record = record_of(window)) {
    std::lock_guard lock(record->mutex);
    record->listeners.clear();
  }
}

Result<json::Value, shell::ShellError> EventHub::run(const EventCommand& command,
                                                     const std::shared_ptr<shell::Window>& caller) {
  if (!caller) return fail(shell::ShellError{shell::ShellErrorKind::kNoSuchWindow, {}, {}, {}});
  return std::visit(
      [&](const auto& c) -> Result<json::Value, shell::ShellError> {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, ListenCommand>) {
          return listen(c, *caller);
        } else if constexpr (std::is_same_v<T, UnlistenCommand>) {
          return unlisten(c, *caller);
        } else {
          return emit(c, *caller);
        }
      },
      command);
}

Result<json::Value, shell::ShellError> EventHub::listen(const ListenCommand& command,
                                                        shell::Window& caller) {
  const uint32_t id = random_u32();
  if (!caller.evaluate_script(listen_script(page_names().listener_registry, command.event, id,
                                            command.window_label, command.handler))) {
    return fail(post_failed());
  }
  // Only now: the record must never claim a listener the page was not sent.
  // A window that has already gone has no record, and gets none back.
  if (auto record = record_of(caller)) {
    std::lock_guard lock(record->mutex);
    record->listeners[{command.window_label, command.event}].insert(id);
  }
  return json::Value(id);
}

Result<json::Value, shell::ShellError> EventHub::unlisten(const UnlistenCommand& command,
                                                          shell::Window& caller) {
  if (!caller.evaluate_script(
          unlisten_script(page_names().listener_registry, command.event, command.event_id))) {
    return fail(post_failed());
  }
  // The page finds the listener under the event name it was given, but the
  // record drops the id wherever it is: ids are what the page holds on to.
  if (auto record = record_of(caller)) {
    std::lock_guard lock(record->mutex);
    for (auto it = record->listeners.begin(); it != record->listeners.end(); ++it) {
      if (it->second.erase(command.event_id) == 0) continue;
      if (it->second.empty()) record->listeners.erase(it);
      break;
    }
  }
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
  return record->listeners.contains(key);
}

std::shared_ptr<EventHub::ListenerRecord> EventHub::record_of(const shell::Window& window) const {
  std::lock_guard lock(records_mutex_);
  auto it = records_.find(&window);
  return it == records_.end() ? nullptr : it->second;
}

}  // namespace qelvo::bridge
