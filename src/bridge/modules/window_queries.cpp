/*
 * Answers the read-only window queries and names the API that a refusal cites. On the UI thread
 * ask_window calls query_value directly; from another thread it posts a task there and blocks on a
 * Channel shared with the task's Sender. The Sender delivers the query's value or, when destroyed,
 * a kNoAnswer error, and the first to arrive wins. window_api_name stands apart from this as a
 * fixed table lookup.
 */
#include "bridge/modules/window_queries.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

#include "bridge/pixel_records.h"

namespace qelvo::bridge {
namespace {

using Answer = Result<json::Value, shell::WindowError>;

json::Value optional_monitor_value(const std::optional<shell::MonitorInfo>& monitor) {
  return monitor ? monitor_value(*monitor) : json::Value(nullptr);
}

// The one answer to one posted question. The waiting task holds the state;
// the posted task holds a Sender, and when the last copy of that task goes
// away without having answered (the window had gone, or the queue dropped
// the task unrun) the Sender answers kNoAnswer, so the wait always ends.
struct Channel {
  std::mutex mutex;
  std::condition_variable answered;
  std::optional<Answer> answer;

  void send(Answer value) {
    {
      std::lock_guard lock(mutex);
      // The first answer stands. After a normal reply the Sender's destructor still sends
      // kNoAnswer, and this return keeps that from replacing the value.
      if (answer) return;
      answer.emplace(std::move(value));
    }
    // Notified after the lock is released, so the woken receiver need not wait for it. The
    // Sender's share of the channel keeps the condition variable alive even if the receiver has
    // already returned.
    answered.notify_all();
  }

  Answer receive() {
    std::unique_lock lock(mutex);
    // The predicate covers an answer that came before the wait began, and spurious wake-ups.
    answered.wait(lock, [this] { return answer.has_value(); });
    // Moves the answer out but leaves the optional engaged, so receive is good for one call per
    // channel.
    return std::move(*answer);
  }
};

class Sender {
 public:
  explicit Sender(std::shared_ptr<Channel> channel) : channel_(std::move(channel)) {}
  // Copies of the posted task share one Sender through a shared_ptr. With no copies of the Sender
  // itself, the fallback answer waits for the last of them to go.
  Sender(const Sender&) = delete;
  Sender& operator=(const Sender&) = delete;
  ~Sender() { channel_->send(fail(shell::WindowError{shell::WindowErrorKind::kNoAnswer, {}})); }

  void send(json::Value value) { channel_->send(std::move(value)); }

 private:
  std::shared_ptr<Channel> channel_;
};

}  // namespace

json::Value query_value(const shell::NativeWindow& window, WindowQuery query) {
  switch (query) {
    case WindowQuery::kScaleFactor:
      return window.scale_factor();
    case WindowQuery::kInnerPosition:
      return position_value(window.inner_position());
    case WindowQuery::kOuterPosition:
      return position_value(window.outer_position());
    case WindowQuery::kInnerSize:
      return size_value(window.inner_size());
    case WindowQuery::kOuterSize:
      return size_value(window.outer_size());
    case WindowQuery::kIsFullscreen:
      return window.is_fullscreen();
    case WindowQuery::kIsMinimized:
      return window.is_minimized();
    case WindowQuery::kIsMaximized:
      return window.is_maximized();
    case WindowQuery::kIsFocused:
      return window.is_focused();
    case WindowQuery::kIsDecorated:
      return window.is_decorated();
    case WindowQuery::kIsResizable:
      return window.is_resizable();
    case WindowQuery::kIsMaximizable:
      return window.is_maximizable();
    case WindowQuery::kIsMinimizable:
      return window.is_minimizable();
    case WindowQuery::kIsClosable:
      return window.is_closable();
    case WindowQuery::kIsVisible:
      return window.is_visible();
    case WindowQuery::kTitle:
      return window.title();
    case WindowQuery::kCurrentMonitor:
      return optional_monitor_value(window.current_monitor());
    case WindowQuery::kPrimaryMonitor:
      return optional_monitor_value(window.primary_monitor());
    case WindowQuery::kAvailableMonitors: {
      // Starts as an array, so that having no monitors gives [] and not null.
      json::Value monitors = json::Value::array();
      for (const auto& monitor : window.available_monitors()) {
        monitors.push_back(monitor_value(monitor));
      }
      return monitors;
    }
    case WindowQuery::kTheme:
      return shell::theme_name(window.theme());
  }
  // Reached only by a value outside the enumerators, since each of them returns above.
  return nullptr;
}

Result<json::Value, shell::WindowError> ask_window(BridgeHost& host,
                                                   const std::shared_ptr<shell::Window>& window,
                                                   WindowQuery query) {
  const shell::WindowError no_answer{shell::WindowErrorKind::kNoAnswer, {}};
  // Waiting here for a task this very thread would have to run would never
  // end.
  if (host.on_ui_thread()) {
    const shell::NativeWindow* native = window ? window->native() : nullptr;
    if (native == nullptr) return fail(no_answer);
    return query_value(*native, query);
  }

  auto channel = std::make_shared<Channel>();
  auto sender = std::make_shared<Sender>(channel);
  // Held weakly, so a queued question does not keep the window alive. If the window has gone by
  // then, nothing is sent and the Sender's destructor answers.
  std::weak_ptr<shell::Window> weak = window;
  // The Sender is moved into the task. A share left in this function would outlive a dropped task
  // and keep the destructor from running, and receive would wait forever.
  const bool posted = host.post_to_ui([sender = std::move(sender), weak, query] {
    const auto target = weak.lock();
    const shell::NativeWindow* native = target ? target->native() : nullptr;
    if (native != nullptr) sender->send(query_value(*native, query));
  });
  // Returns without waiting, so the caller sees kPostFailed and not the kNoAnswer that the
  // discarded task's Sender leaves in the channel.
  if (!posted) return fail(shell::WindowError{shell::WindowErrorKind::kPostFailed, {}});
  return channel->receive();
}

std::string_view window_api_name(std::string_view name) {
  struct Mapping {
    std::string_view name;
    std::string_view api;
  };
  static constexpr Mapping kMappings[] = {
      {"center", "window > center"},
      {"requestUserAttention", "window > requestUserAttention"},
      {"setResizable", "window > setResizable"},
      {"setTitle", "window > setTitle"},
      {"maximize", "window > maximize"},
      {"unmaximize", "window > unmaximize"},
      {"minimize", "window > minimize"},
      {"unminimize", "window > unminimize"},
      {"show", "window > show"},
      {"hide", "window > hide"},
      {"close", "window > close"},
      {"print", "window > print"},
      {"setDecorations", "window > setDecorations"},
      {"setAlwaysOnTop", "window > setAlwaysOnTop"},
      {"setContentProtected", "window > setContentProtected"},
      {"setSize", "window > setSize"},
      {"setMinSize", "window > setMinSize"},
      {"setMaxSize", "window > setMaxSize"},
      {"setPosition", "window > setPosition"},
      {"setFullscreen", "window > setFullscreen"},
      {"setIcon", "window > setIcon"},
      {"setSkipTaskbar", "window > setSkipTaskbar"},
      {"setCursorGrab", "window > setCursorGrab"},
      {"setCursorVisible", "window > setCursorVisible"},
      {"setCursorIcon", "window > setCursorIcon"},
      {"setCursorPosition", "window > setCursorPosition"},
      {"setIgnoreCursorEvents", "window > setIgnoreCursorEvents"},
      {"startDragging", "window > startDragging"},
      {"toggleMaximize", "window > maximize and window > unmaximize"},
      {"__toggleMaximize", "window > maximize and window > unmaximize"},
      {"__toggleDevtools", "devtools"},
  };
  for (const Mapping& mapping : kMappings) {
    if (mapping.name == name) return mapping.api;
  }
  // Names match exactly, case included: "setTitle" gives "window > setTitle", while "settitle" is
  // not in the table and gives plain "window".
  return "window";
}

}  // namespace qelvo::bridge
