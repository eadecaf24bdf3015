// A window of the program as the rest of the program sees it: its label, its
// listeners and its native window. Lives on the UI thread; other threads hold
// weak references and go through the UI queue.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/window_layer.h"

namespace qelvo::shell {

class Shell;

class Window : public WindowEvents, public std::enable_shared_from_this<Window> {
 public:
  using Listener = std::function<void(const WindowChange&)>;

  Window(Shell& shell, std::string label) : shell_(shell), label_(std::move(label)) {}

  const std::string& label() const { return label_; }
  bool is_open() const { return native_ != nullptr; }

  // UI thread only.
  NativeWindow* native() { return native_.get(); }
  void add_listener(Listener listener) { listeners_.push_back(std::move(listener)); }

  // From any thread: runs at once on the UI thread, else posted in order.
  // Dropped when the window has gone.
  void evaluate_script(std::string script);

  // WindowEvents
  void on_change(const WindowChange& change) override;
  void on_page_message(std::string text) override;

 private:
  friend class Shell;

  Shell& shell_;
  std::string label_;
  std::unique_ptr<NativeWindow> native_;
  std::vector<Listener> listeners_;
};

}  // namespace qelvo::shell
