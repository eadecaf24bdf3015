// Stand-ins for the running program: a window whose page only records the
// scripts it is given, and a host that runs posted work when told to.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/bridge_host.h"
#include "shell/file_scope.h"
#include "shell/window.h"

namespace qelvo::bridge::testing {

class RecordingPage : public shell::NativeWindow {
 public:
  explicit RecordingPage(std::string url) : url(std::move(url)) {}
  std::string url;
  std::vector<std::string> scripts;

  void evaluate_script(const std::string& script) override { scripts.push_back(script); }
  std::string current_url() const override { return url; }
  void destroy() override {}
  double scale_factor() const override { return 1.0; }
  shell::PhysicalPosition inner_position() const override { return {}; }
  shell::PhysicalPosition outer_position() const override { return {}; }
  shell::PhysicalSize inner_size() const override { return {1280, 800}; }
  shell::PhysicalSize outer_size() const override { return {1280, 800}; }
  bool is_fullscreen() const override { return false; }
  bool is_minimized() const override { return false; }
  bool is_maximized() const override { return false; }
  bool is_focused() const override { return true; }
  bool is_decorated() const override { return true; }
  bool is_resizable() const override { return true; }
  bool is_maximizable() const override { return true; }
  bool is_minimizable() const override { return true; }
  bool is_closable() const override { return true; }
  bool is_visible() const override { return true; }
  std::string title() const override { return "QelvoChat"; }
  std::optional<shell::MonitorInfo> current_monitor() const override { return std::nullopt; }
  std::optional<shell::MonitorInfo> primary_monitor() const override { return std::nullopt; }
  std::vector<shell::MonitorInfo> available_monitors() const override { return {}; }
  shell::Theme theme() const override { return shell::Theme::kLight; }
};

// Owner and host in one: the test thread is the UI thread.
class FakeProgram : public shell::WindowOwner, public BridgeHost {
 public:
  explicit FakeProgram(SharedSettings settings) : settings_(std::move(settings)) {}

  // A window labelled `label` whose page shows `url`.
  std::shared_ptr<shell::Window> open(const std::string& label, const std::string& url) {
    auto window = std::make_shared<shell::Window>(*this, label);
    auto page = std::make_unique<RecordingPage>(url);
    pages.push_back(page.get());
    window->attach(std::move(page));
    windows_.push_back(window);
    return window;
  }
  RecordingPage& page(size_t index = 0) { return *pages.at(index); }

  // WindowOwner
  bool on_ui_thread() const override { return true; }
  bool post(std::function<void()> task) override { return post_to_ui(std::move(task)); }
  shell::FileScope& file_scope() override { return scope_; }
  void window_gone(shell::Window&) override {}
  void page_message(shell::Window&, std::string) override {}

  // BridgeHost
  const AppSettings& settings() const override { return *settings_; }
  std::shared_ptr<shell::Window> find_window(std::string_view label) const override {
    for (const auto& window : windows_) {
      if (window->label() == label) return window;
    }
    return nullptr;
  }
  std::vector<std::shared_ptr<shell::Window>> windows() const override { return windows_; }
  bool post_to_ui(std::function<void()> task) override {
    if (loop_ended) return false;
    posted.push_back(std::move(task));
    return true;
  }
  void spawn(std::function<void()> task) override { task(); }
  Result<void, std::string> open_external(const std::string& address,
                                          const std::optional<std::string>& program) override {
    opened.push_back({address, program});
    return {};
  }

  void run_posted() {
    while (!posted.empty()) {
      auto task = std::move(posted.front());
      posted.pop_front();
      task();
    }
  }

  std::vector<RecordingPage*> pages;
  std::deque<std::function<void()>> posted;
  std::vector<std::pair<std::string, std::optional<std::string>>> opened;
  bool loop_ended = false;

 private:
  SharedSettings settings_;
  shell::FileScope scope_;
  std::vector<std::shared_ptr<shell::Window>> windows_;
};

}  // namespace qelvo::bridge::testing
