// A native window without a platform: its state is whatever the test sets,
// and its page only records the scripts it is given (from any thread).
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/window.h"
#include "shell/window_layer.h"

namespace qelvo::testing {

class FakeNativeWindow : public shell::NativeWindow {
 public:
  double scale = 1.0;
  shell::PhysicalPosition inner_pos{0, 0};
  shell::PhysicalPosition outer_pos{0, 0};
  shell::PhysicalSize inner{1280, 800};
  shell::PhysicalSize outer{1280, 800};
  bool fullscreen = false, minimized = false, maximized = false, focused = false, decorated = false,
       resizable = false, maximizable = false, minimizable = false, closable = false,
       visible = false;
  std::string caption = "QelvoChat";
  std::optional<shell::MonitorInfo> current;
  std::optional<shell::MonitorInfo> primary;
  std::vector<shell::MonitorInfo> monitors;
  shell::Theme colour_theme = shell::Theme::kLight;

  // Every script evaluated so far, in order.
  std::vector<std::string> scripts() const {
    std::lock_guard lock(mutex_);
    return scripts_;
  }
  void clear_scripts() {
    std::lock_guard lock(mutex_);
    scripts_.clear();
  }
  std::vector<std::string> take_scripts() {
    std::lock_guard lock(mutex_);
    return std::exchange(scripts_, {});
  }
  std::size_t script_count() const {
    std::lock_guard lock(mutex_);
    return scripts_.size();
  }
  void evaluate_script(const std::string& script) override {
    std::lock_guard lock(mutex_);
    scripts_.push_back(script);
  }
  void destroy() override {}
  // The activation token of every request to come to the front, in order.
  std::vector<std::string> brought_to_front;
  void bring_to_front(const std::string& activation_token) override {
    brought_to_front.push_back(activation_token);
  }
  double scale_factor() const override { return scale; }
  shell::PhysicalPosition inner_position() const override { return inner_pos; }
  shell::PhysicalPosition outer_position() const override { return outer_pos; }
  shell::PhysicalSize inner_size() const override { return inner; }
  shell::PhysicalSize outer_size() const override { return outer; }
  bool is_fullscreen() const override { return fullscreen; }
  bool is_minimized() const override { return minimized; }
  bool is_maximized() const override { return maximized; }
  bool is_focused() const override { return focused; }
  bool is_decorated() const override { return decorated; }
  bool is_resizable() const override { return resizable; }
  bool is_maximizable() const override { return maximizable; }
  bool is_minimizable() const override { return minimizable; }
  bool is_closable() const override { return closable; }
  bool is_visible() const override { return visible; }
  std::string title() const override { return caption; }
  std::optional<shell::MonitorInfo> current_monitor() const override { return current; }
  std::optional<shell::MonitorInfo> primary_monitor() const override { return primary; }
  std::vector<shell::MonitorInfo> available_monitors() const override { return monitors; }
  shell::Theme theme() const override { return colour_theme; }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> scripts_;
};

// The window's page is now a fresh document at `address`, as the window
// layer reports it; later messages come from there.
inline void show_document(shell::Window& window, std::string address) {
  static shell::DocumentId last_id = 0;
  window.on_change(shell::DocumentShown{{++last_id, std::move(address)}});
}

}  // namespace qelvo::testing
