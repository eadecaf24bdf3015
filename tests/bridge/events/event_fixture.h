// Windows without a platform: a native half that records the scripts it is
// given, an owner that can refuse posts, and a host whose window table the
// test fills.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/bridge_host.h"
#include "bridge/events/event_hub.h"
#include "shell/file_scope.h"
#include "shell/window.h"
#include "support/fake_native_window.h"

namespace qelvo::bridge::testing {

using qelvo::testing::FakeNativeWindow;

class FakeHost;

// By default everything runs as if on the UI thread. With `on_ui = false`
// scripts go through post(), which runs them at once unless `accepts_posts`
// is off (the event loop has ended).
class FakeOwner : public shell::WindowOwner {
 public:
  explicit FakeOwner(FakeHost& host) : host_(host) {}

  bool on_ui = true;
  bool accepts_posts = true;
  std::function<void()> before_post;  // runs as each post is made

  bool on_ui_thread() const override { return on_ui; }
  bool post(std::function<void()> task) override {
    if (before_post) before_post();
    if (!accepts_posts) return false;
    task();
    return true;
  }
  shell::FileScope& file_scope() override { return scope_; }
  void window_gone(shell::Window& window) override;
  void page_message(shell::Window&, std::string) override {}

 private:
  FakeHost& host_;
  shell::FileScope scope_;
};

class FakeHost : public BridgeHost {
 public:
  std::vector<std::shared_ptr<shell::Window>> open;

  const AppSettings& settings() const override { return settings_; }
  std::shared_ptr<shell::Window> find_window(std::string_view label) const override {
    for (const auto& window : open) {
      if (window->label() == label) return window;
    }
    return nullptr;
  }
  std::vector<std::shared_ptr<shell::Window>> windows() const override { return open; }
  bool on_ui_thread() const override { return true; }
  bool post_to_ui(std::function<void()> task) override {
    task();
    return true;
  }
  void spawn(std::function<void()> task) override { task(); }
  Result<void, std::string> open_external(const std::string&,
                                          const std::optional<std::string>&) override {
    return fail(std::string("not in tests"));
  }

 private:
  AppSettings settings_;
};

inline void FakeOwner::window_gone(shell::Window& window) {
  std::erase_if(host_.open, [&](const auto& w) { return w.get() == &window; });
}

// A hub over a host whose windows each record their scripts.
class EventHubTest : public ::testing::Test {
 protected:
  struct Opened {
    std::shared_ptr<shell::Window> window;
    FakeOwner* owner;
    FakeNativeWindow* native;
  };

  // Opens a window, attaches it to the hub and puts it in the table.
  Opened& open(const std::string& label) {
    owners_.push_back(std::make_unique<FakeOwner>(host_));
    auto native = std::make_unique<FakeNativeWindow>();
    natives_.push_back(native.get());
    auto window = std::make_shared<shell::Window>(*owners_.back(), label);
    window->attach(std::move(native));
    hub_.attach(window);
    host_.open.push_back(window);
    return opened_[label] = {window, owners_.back().get(), natives_.back()};
  }

  Opened& at(const std::string& label) { return opened_.at(label); }
  // Opens a window whose page is a fresh document at `address`.
  Opened& at_shown(const std::string& label, const std::string& address) {
    Opened& opened = open(label);
    qelvo::testing::show_document(*opened.window, address);
    return opened;
  }
  std::vector<std::string> scripts(const std::string& label) {
    return opened_.at(label).native->scripts();
  }

  void clear_scripts() {
    for (auto* native : natives_) native->clear_scripts();
  }

  // An Event command from the document that `label`'s window shows now.
  Result<json::Value, shell::ShellError> run(const EventCommand& command,
                                             const std::string& label) {
    const auto& window = at(label).window;
    return hub_.run(command, window, window->document().id);
  }

  // Registers a listener as the page of `label` would, and returns its id.
  uint32_t listen(const std::string& label, const std::string& event,
                  std::optional<std::string> target = std::nullopt) {
    auto answer = run(ListenCommand{event, std::move(target), 1}, label);
    EXPECT_TRUE(answer.ok());
    return answer.ok() ? answer->get<uint32_t>() : 0;
  }

  // Owners outlive the windows that point at them; each window keeps its
  // native half for the whole test.
  std::vector<std::unique_ptr<FakeOwner>> owners_;
  std::vector<FakeNativeWindow*> natives_;
  FakeHost host_;
  EventHub hub_{host_};
  std::map<std::string, Opened> opened_;
};

}  // namespace qelvo::bridge::testing
