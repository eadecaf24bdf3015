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
#include "support/fake_native_window.h"

namespace qelvo::bridge::testing {

using RecordingPage = qelvo::testing::FakeNativeWindow;

// Owner and host in one: the test thread is the UI thread.
class FakeProgram : public shell::WindowOwner, public BridgeHost {
 public:
  explicit FakeProgram(SharedSettings settings) : settings_(std::move(settings)) {}

  // A window labelled `label` whose page shows `url`.
  std::shared_ptr<shell::Window> open(const std::string& label, const std::string& url) {
    auto window = std::make_shared<shell::Window>(*this, label);
    auto page = std::make_unique<RecordingPage>();
    // The raw pointer is taken before the move, which empties `page`. The window owns the page
    // from then on, so entries in `pages` are usable only as long as it keeps it.
    pages.push_back(page.get());
    window->attach(std::move(page));
    qelvo::testing::show_document(*window, url);
    // The program shares ownership, so a window stays findable even if the test drops the returned
    // pointer.
    windows_.push_back(window);
    return window;
  }
  // Pages are numbered in the order of the open() calls; an index with no page throws.
  RecordingPage& page(size_t index = 0) { return *pages.at(index); }

  // WindowOwner
  bool on_ui_thread() const override { return true; }
  // Both interfaces feed the same queue, so tasks posted through either run in the order they were
  // posted.
  bool post(std::function<void()> task) override { return post_to_ui(std::move(task)); }
  shell::FileScope& file_scope() override { return scope_; }
  void window_gone(shell::Window&) override {}
  void page_message(shell::Window&, std::string) override {}

  // BridgeHost
  const AppSettings& settings() const override { return *settings_; }
  // If two windows share a label, the one opened first is found.
  std::shared_ptr<shell::Window> find_window(std::string_view label) const override {
    for (const auto& window : windows_) {
      if (window->label() == label) return window;
    }
    return nullptr;
  }
  std::vector<std::shared_ptr<shell::Window>> windows() const override { return windows_; }
  bool post_to_ui(std::function<void()> task) override {
    // Setting loop_ended imitates a finished UI loop: new tasks are dropped and the caller is told
    // so, while tasks already queued stay.
    if (loop_ended) return false;
    posted.push_back(std::move(task));
    return true;
  }
  // Runs the task before returning, so background work is complete, in a fixed order, once the
  // call ends.
  void spawn(std::function<void()> task) override { task(); }
  Result<void, std::string> open_external(const std::string& address,
                                          const std::optional<std::string>& program) override {
    // Nothing is launched; the request is recorded for the test to inspect and reported as a
    // success.
    opened.push_back({address, program});
    return {};
  }

  // Each task leaves the queue before it runs, so it may post more, and those run in this same
  // call. A task that always posts itself again would keep the loop going forever.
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
  // Members are destroyed in reverse order, so these references are released while scope_ and
  // settings_ still exist.
  std::vector<std::shared_ptr<shell::Window>> windows_;
};

}  // namespace qelvo::bridge::testing
