// Page events: the Event module's listen, unlisten and emit, and the system
// events each window sends about itself.
//
// Each window has a native record of the listeners its page holds. The
// record lets the native side send its own window events only to pages that
// listen to them, and tells whether a page wants to decide about its
// window's close requests.
#pragma once

#include <compare>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "bridge/bridge_host.h"
#include "bridge/events/event_command.h"
#include "bridge/events/event_scripts.h"
#include "shell/errors.h"
#include "shell/window.h"
#include "support/json/json.h"
#include "support/result.h"

namespace qelvo::bridge {

// The "windowLabel" (none when absent or null) and "event" of a listen.
struct PageListenerKey {
  std::optional<std::string> target_label;
  std::string event;

  auto operator<=>(const PageListenerKey&) const = default;
};

class EventHub {
 public:
  using EmitResult = Result<void, shell::ShellError>;

  // The hub must outlive every window attached to it.
  explicit EventHub(BridgeHost& host);
  EventHub(const EventHub&) = delete;
  EventHub& operator=(const EventHub&) = delete;

  // UI thread, once, when the window enters the window table: gives it a
  // listener record and turns its window changes into system events.
  void attach(const std::shared_ptr<shell::Window>& window);

  // A decoded Event command from `caller`'s page, sent by its document
  // `document`. Any thread; scripts are posted before this returns, so a
  // reply sent afterwards reaches the page after them.
  Result<json::Value, shell::ShellError> run(const EventCommand& command,
                                             const std::shared_ptr<shell::Window>& caller,
                                             shell::DocumentId document);

  // Delivery to every open window, whether its page listens or not.
  EmitResult emit_to_all(const shell::Window& sender, std::string_view event,
                         const std::optional<json::Value>& payload);
  // Delivery to the open windows labelled `target_label`.
  EmitResult emit_to_label(const shell::Window& sender, std::string_view target_label,
                           std::string_view event, const std::optional<json::Value>& payload);
  // Delivery to the open windows whose record holds (none, event) or
  // (sender's label, event).
  EmitResult emit_from_window(const shell::Window& sender, std::string_view event,
                              const std::optional<json::Value>& payload);

  EmitResult deliver_event(shell::Window& window, const EventData& data);

  // UI thread: whether the document `window` shows now holds the key.
  bool has_page_listener(const shell::Window& window, const PageListenerKey& key) const;

 private:
  using Listeners = std::map<PageListenerKey, std::set<uint32_t>>;
  // One window's record. Each document keeps its own listeners, so a page
  // that the engine brings back from its back-forward cache, still holding
  // its listeners, finds them in force again, while a fresh page starts with
  // none. Most recently shown first.
  struct ListenerRecord {
    mutable std::mutex mutex;
    std::deque<std::pair<shell::DocumentId, Listeners>> documents;

    // Under the lock.
    Listeners* find(shell::DocumentId document);
    Listeners& shown(shell::DocumentId document);
  };

  Result<json::Value, shell::ShellError> listen(const ListenCommand& command, shell::Window& caller,
                                                shell::DocumentId document);
  Result<json::Value, shell::ShellError> unlisten(const UnlistenCommand& command,
                                                  shell::Window& caller,
                                                  shell::DocumentId document);
  Result<json::Value, shell::ShellError> emit(const EmitCommand& command,
                                              const shell::Window& caller);

  template <class Selects>
  EmitResult deliver_to(const shell::Window& sender, std::string_view event,
                        const std::optional<json::Value>& payload, Selects selects);

  void on_window_change(const std::shared_ptr<shell::Window>& window,
                        const shell::WindowChange& change);
  void window_gone(const std::shared_ptr<shell::Window>& window);

  std::shared_ptr<ListenerRecord> record_of(const shell::Window& window) const;

  BridgeHost& host_;
  // Guards the table, not the records: each record has its own lock.
  mutable std::mutex records_mutex_;
  std::map<const shell::Window*, std::shared_ptr<ListenerRecord>> records_;
};

}  // namespace qelvo::bridge
