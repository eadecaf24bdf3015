// A program around the bridge with no event loop and no web engine: every
// window's page records the scripts it is given, posted work runs at once
// (or waits for run_posted()), and background tasks run on the caller's
// thread unless a test asks for real threads.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bridge/bridge_host.h"
#include "bridge/events/event_hub.h"
#include "bridge/modules/module_dispatcher.h"
#include "bridge/page_bridge.h"
#include "settings/app_settings.h"
#include "shell/file_scope.h"
#include "shell/window.h"
#include "support/fake_native_window.h"

namespace qelvo::robustness {

// The page of a window that answers like a real one at 120 DPI.
class RecordingPage : public qelvo::testing::FakeNativeWindow {
 public:
  RecordingPage() {
    scale = 1.25;
    inner_pos = {10, 20};
    inner = {1600, 1000};
    outer = {1616, 1039};
    focused = decorated = resizable = maximizable = minimizable = closable = visible = true;
  }
};

// Window owner and bridge host in one. The calling thread counts as the UI
// thread for windows; background tasks run inline or on threads.
class StandInProgram : public shell::WindowOwner, public bridge::BridgeHost {
 public:
  enum class Ui {
    kRunNow,  // posted work runs on the posting thread at once
    kQueue,   // posted work waits for run_posted()
  };

  explicit StandInProgram(SharedSettings settings) : settings_(std::move(settings)) {}
  ~StandInProgram() override { join_tasks(); }

  std::shared_ptr<shell::Window> open(const std::string& label, const std::string& url) {
    auto window = std::make_shared<shell::Window>(*this, label);
    auto page = std::make_unique<RecordingPage>();
    RecordingPage* raw = page.get();
    window->attach(std::move(page));
    qelvo::testing::show_document(*window, url);
    std::lock_guard lock(mutex_);
    windows_.push_back(window);
    pages_.push_back(raw);
    return window;
  }

  // Takes the window out of the table and its native half away, as the
  // shell does when a window is destroyed.
  void close(const std::shared_ptr<shell::Window>& window) {
    std::unique_ptr<shell::NativeWindow> native;
    {
      std::lock_guard lock(mutex_);
      std::erase(windows_, window);
      native = window->detach();
      std::erase(pages_, static_cast<RecordingPage*>(native.get()));
    }
  }

  enum class Tasks {
    kInline,   // background tasks run on the spawning thread
    kThreads,  // each on a thread of its own
    kDefer,    // kept for run_spawned()
  };

  Ui ui = Ui::kRunNow;
  Tasks tasks = Tasks::kInline;
  // Long runs count the addresses opened instead of keeping them.
  bool keep_opened = true;
  bool loop_ended = false;

  std::size_t run_spawned() {
    std::deque<std::function<void()>> ready;
    {
      std::lock_guard lock(mutex_);
      ready.swap(spawned_);
    }
    for (auto& task : ready) task();
    return ready.size();
  }

  std::size_t run_posted() {
    std::size_t ran = 0;
    while (true) {
      std::function<void()> task;
      {
        std::lock_guard lock(mutex_);
        if (posted_.empty()) return ran;
        task = std::move(posted_.front());
        posted_.pop_front();
      }
      task();
      ++ran;
    }
  }
  std::size_t posted_count() const {
    std::lock_guard lock(mutex_);
    return posted_.size();
  }

  void join_tasks() {
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(mutex_);
      threads.swap(threads_);
    }
    for (auto& thread : threads) thread.join();
  }

  struct Opened {
    std::string address;
    std::optional<std::string> program;
  };
  std::size_t opened_count() const {
    std::lock_guard lock(mutex_);
    return opened_count_;
  }
  std::vector<Opened> opened() const {
    std::lock_guard lock(mutex_);
    return opened_;
  }

  // WindowOwner
  bool on_ui_thread() const override { return ui == Ui::kRunNow; }
  bool post(std::function<void()> task) override { return post_to_ui(std::move(task)); }
  shell::FileScope& file_scope() override { return scope_; }
  void window_gone(shell::Window&) override {}
  void page_message(shell::Window&, std::string) override {}

  // BridgeHost
  const AppSettings& settings() const override { return *settings_; }
  std::shared_ptr<shell::Window> find_window(std::string_view label) const override {
    std::lock_guard lock(mutex_);
    for (const auto& window : windows_) {
      if (window->label() == label) return window;
    }
    return nullptr;
  }
  std::vector<std::shared_ptr<shell::Window>> windows() const override {
    std::lock_guard lock(mutex_);
    return windows_;
  }
  bool post_to_ui(std::function<void()> task) override {
    if (loop_ended) return false;
    if (ui == Ui::kRunNow) {
      task();
      return true;
    }
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(task));
    return true;
  }
  void spawn(std::function<void()> task) override {
    if (tasks == Tasks::kInline) {
      task();
      return;
    }
    std::lock_guard lock(mutex_);
    if (tasks == Tasks::kDefer) {
      spawned_.push_back(std::move(task));
    } else {
      threads_.emplace_back(std::move(task));
    }
  }
  Result<void, std::string> open_external(const std::string& address,
                                          const std::optional<std::string>& program) override {
    std::lock_guard lock(mutex_);
    ++opened_count_;
    if (keep_opened) opened_.push_back({address, program});
    return {};
  }

 private:
  SharedSettings settings_;
  shell::FileScope scope_;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<shell::Window>> windows_;
  std::vector<RecordingPage*> pages_;
  std::deque<std::function<void()>> posted_;
  std::deque<std::function<void()>> spawned_;
  std::vector<std::thread> threads_;
  std::vector<Opened> opened_;
  std::size_t opened_count_ = 0;
};

// The bridge wired as the program wires it: page messages, modules, events.
struct WiredBridge {
  explicit WiredBridge(StandInProgram& program)
      : pages(program), events(program), modules(program, events) {
    pages.set_module_handler([this](const std::string& module, json::Value payload,
                                    const std::shared_ptr<shell::Window>& window,
                                    bridge::ReplyHandle reply) {
      modules.dispatch_module_request(module, std::move(payload), window, std::move(reply));
    });
  }

  bridge::PageBridge pages;
  bridge::EventHub events;
  bridge::ModuleDispatcher modules;
};

}  // namespace qelvo::robustness
