// Stand-ins for the program around the module dispatcher: a native window
// whose state a test sets and whose page records scripts, and a host whose
// UI thread and background pool a test controls.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/bridge_host.h"
#include "bridge/events/event_hub.h"
#include "bridge/modules/module_dispatcher.h"
#include "bridge/reply.h"
#include "settings/app_settings.h"
#include "shell/file_scope.h"
#include "shell/window.h"
#include "support/fake_native_window.h"
#include "support/json/json.h"

namespace qelvo::bridge::modules_testing {

using FakeNativeWindow = qelvo::testing::FakeNativeWindow;

// How the fake UI thread treats a posted task.
enum class UiMode {
  kRun,     // runs it at once, on the posting thread
  kRefuse,  // the event loop has ended
  kDrop,    // accepts it and discards it unrun
  kQueue,   // keeps it for run_posted() on the test thread
};

// Scripts reach the page at once, whichever thread sends them.
class FakeOwner : public shell::WindowOwner {
 public:
  bool on_ui_thread() const override { return true; }
  bool post(std::function<void()> task) override {
    task();
    return true;
  }
  shell::FileScope& file_scope() override { return scope_; }
  void window_gone(shell::Window&) override {}
  void page_message(shell::Window&, std::string) override {}

 private:
  shell::FileScope scope_;
};

class FakeHost : public BridgeHost {
 public:
  FakeHost() {
    settings_.app_info.name = "QelvoChat Win7";
    settings_.app_info.version = *parse_semver("1.0.1");
    settings_.open_scope.open_pattern =
        *Regex::compile(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)");
  }
  ~FakeHost() override { join_tasks(); }

  AppSettings& mutable_settings() { return settings_; }
  shell::WindowOwner& owner() { return owner_; }

  // A window labelled `label`; its native half is returned for setting up.
  std::pair<std::shared_ptr<shell::Window>, FakeNativeWindow*> open(const std::string& label) {
    auto window = std::make_shared<shell::Window>(owner_, label);
    auto native = std::make_unique<FakeNativeWindow>();
    FakeNativeWindow* raw = native.get();
    window->attach(std::move(native));
    windows_.push_back(window);
    return {window, raw};
  }

  UiMode ui_mode = UiMode::kRun;
  std::shared_ptr<shell::Window> close_before_running;
  bool spawn_on_threads = false;
  int spawned = 0;

  struct OpenCall {
    std::string address;
    std::optional<std::string> program;
  };
  std::vector<OpenCall> opened;
  std::optional<std::string> open_error;

  // Runs the next task posted in kQueue mode, waiting for it to arrive.
  void run_posted() {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      posted_cv_.wait(lock, [this] { return !posted_.empty(); });
      task = std::move(posted_.front());
      posted_.pop_front();
    }
    task();
  }

  void join_tasks() {
    for (auto& thread : threads_) thread.join();
    threads_.clear();
  }

  // BridgeHost
  const AppSettings& settings() const override { return settings_; }
  std::shared_ptr<shell::Window> find_window(std::string_view label) const override {
    for (const auto& window : windows_) {
      if (window->label() == label) return window;
    }
    return nullptr;
  }
  std::vector<std::shared_ptr<shell::Window>> windows() const override { return windows_; }
  bool on_ui_thread() const override { return false; }
  bool post_to_ui(std::function<void()> task) override {
    switch (ui_mode) {
      case UiMode::kRun:
        // The window may go while the question waits in the queue.
        if (close_before_running) close_before_running->detach();
        task();
        return true;
      case UiMode::kRefuse:
        return false;
      case UiMode::kDrop:
        return true;
      case UiMode::kQueue: {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(task));
        posted_cv_.notify_all();
        return true;
      }
    }
    return false;
  }
  void spawn(std::function<void()> task) override {
    ++spawned;
    if (spawn_on_threads) {
      threads_.emplace_back(std::move(task));
    } else {
      task();
    }
  }
  Result<void, std::string> open_external(const std::string& address,
                                          const std::optional<std::string>& program) override {
    opened.push_back({address, program});
    if (open_error) return fail(*open_error);
    return {};
  }

 private:
  AppSettings settings_;
  FakeOwner owner_;
  std::vector<std::shared_ptr<shell::Window>> windows_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable posted_cv_;
  std::deque<std::function<void()>> posted_;
};

// One answer as the page's callbacks receive it.
struct Answer {
  bool resolved = false;
  json::Value value;
};

inline constexpr uint64_t kCallbackId = 101;
inline constexpr uint64_t kErrorId = 202;

// The answer carried by the reply scripts among `scripts`, if any.
inline std::optional<Answer> find_answer(const std::vector<std::string>& scripts) {
  const std::string warn = ") } else { console.warn(";
  for (const auto& script : scripts) {
    for (uint64_t id : {kCallbackId, kErrorId}) {
      const std::string call = "{ window[\"_" + std::to_string(id) + "\"](";
      const auto begin = script.find(call);
      const auto end = script.rfind(warn);
      if (begin == std::string::npos || end == std::string::npos) continue;
      const auto from = begin + call.size();
      return Answer{id == kCallbackId, json::Value::parse(script.substr(from, end - from))};
    }
  }
  return std::nullopt;
}

class ModulesTest : public ::testing::Test {
 protected:
  ModulesTest() {
    std::tie(main_window, main_page) = host.open("main");
    events.attach(main_window);
    auto native = std::make_unique<FakeNativeWindow>();
    reply_page = native.get();
    reply_window->attach(std::move(native));
  }

  // Sends {"message": message} under `module` from `caller` and waits for
  // the answer.
  Answer ask(const std::string& module, const std::string& message,
             std::shared_ptr<shell::Window> caller = nullptr) {
    json::Value payload = json::Value::object();
    payload["message"] = json::Value::parse(message);
    return ask_payload(module, std::move(payload), std::move(caller));
  }

  Answer ask_payload(const std::string& module, json::Value payload,
                     std::shared_ptr<shell::Window> caller = nullptr) {
    if (!caller) caller = main_window;
    const auto earlier = reply_page->scripts().size();
    dispatcher.dispatch_module_request(module, std::move(payload), caller,
                                       ReplyHandle(reply_window, kCallbackId, kErrorId));
    host.join_tasks();
    auto scripts = reply_page->scripts();
    scripts.erase(scripts.begin(), scripts.begin() + static_cast<std::ptrdiff_t>(earlier));
    auto answer = find_answer(scripts);
    if (!answer) {
      ADD_FAILURE() << "no answer";
      return {};
    }
    return *answer;
  }

  static json::Value text(const std::string& value) { return json::Value(value); }

  FakeHost host;
  EventHub events{host};
  ModuleDispatcher dispatcher{host, events};
  std::shared_ptr<shell::Window> main_window;
  FakeNativeWindow* main_page = nullptr;
  // Answers go to a page of their own, so they can be read whatever
  // happens to the calling window.
  std::shared_ptr<shell::Window> reply_window =
      std::make_shared<shell::Window>(host.owner(), "replies");
  FakeNativeWindow* reply_page = nullptr;
};

inline std::string not_allowed(const std::string& api) {
  return "'" + api + "' not in the allowlist (" + shell::kAllowlistDocsUrl + ")";
}

inline std::string not_enabled(const std::string& module) {
  return "The `" + module + "` module is not enabled. You must enable one of its APIs in the " +
         "allowlist.";
}

}  // namespace qelvo::bridge::modules_testing
