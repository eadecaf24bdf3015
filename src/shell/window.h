// A window of the program as the rest of the program sees it: its label, its
// listeners and its native window. Lives on the UI thread; other threads hold
// weak references and go through the UI queue.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/page_pacing.h"
#include "shell/window_layer.h"

namespace qelvo::shell {

class FileScope;
class Window;

// What a window needs from whoever keeps the window table (the shell; a
// stand-in in tests).
class WindowOwner {
 public:
  virtual ~WindowOwner() = default;
  virtual bool on_ui_thread() const = 0;
  // False when nothing will run the task any more.
  virtual bool post(std::function<void()> task) = 0;
  virtual FileScope& file_scope() = 0;
  virtual void window_gone(Window& window) = 0;
  virtual void page_message(Window& window, std::string text) = 0;
  // An owner that opens nothing outside the program ignores it.
  virtual void external_navigation(Window& /*window*/, std::string /*address*/) {}
};

class Window : public WindowEvents, public std::enable_shared_from_this<Window> {
 public:
  using Listener = std::function<void(const WindowChange&)>;

  Window(WindowOwner& owner, std::string label) : owner_(owner), label_(std::move(label)) {}

  const std::string& label() const { return label_; }
  bool is_open() const { return native_ != nullptr; }
  // Gives the window its native half (the shell, once the backend made it).
  void attach(std::unique_ptr<NativeWindow> native) { native_ = std::move(native); }
  // Takes the native half away once it has been destroyed.
  std::unique_ptr<NativeWindow> detach() { return std::move(native_); }

  // UI thread only.
  NativeWindow* native() { return native_.get(); }
  // The document the window shows now, as its window layer last reported it;
  // every page message comes from it. Id 0 and no address before the first.
  const PageDocument& document() const { return document_; }
  void add_listener(Listener listener) { listeners_.push_back(std::move(listener)); }

  // From any thread: runs at once on the UI thread, else posted in order.
  // Dropped when the window has gone. False only when it could not be
  // posted because the event loop has ended.
  bool evaluate_script(std::string script);
  // From any thread: runs `task` on the UI thread if the window still shows
  // `document` by then, and drops it otherwise. For work that belongs to one
  // page: once that page has been replaced, nothing of it may reach the next.
  // False only when it could not be posted because the event loop has ended.
  bool run_in_document(DocumentId document, std::function<void(Window&)> task);

  // WindowEvents
  void on_change(const WindowChange& change) override;
  void on_page_message(std::string text) override;
  void on_external_navigation(std::string address) override;
  Recovery on_process_ended(const ProcessEnded& ended) override;
  void on_user_reload() override;

 private:
  WindowOwner& owner_;
  std::string label_;
  std::unique_ptr<NativeWindow> native_;
  PageDocument document_;
  std::vector<Listener> listeners_;
  RecoveryPacer recoveries_;
  ExternalOpenPacer external_opens_;
};

}  // namespace qelvo::shell
