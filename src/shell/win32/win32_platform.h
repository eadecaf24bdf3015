// The Windows backend: Win32 windows (the web view joins them later).
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/win32/running_copy_window.h"
#include "shell/window_layer.h"

namespace qelvo::shell::win32 {

class Win32Platform : public Platform {
 public:
  Win32Platform();
  ~Win32Platform() override;

  Result<void, std::string> create_event_loop() override;
  std::vector<std::string> command_line() const override;
  void use_fixed_runtime(const std::string& relative_path) override;
  std::optional<std::string> user_data_root() const override;
  Result<std::unique_ptr<NativeWindow>, ShellError> create_window(const WindowSpec& plan) override;
  RunningCopy hand_over_to_running_copy(const RunningCopyKey& key,
                                        LaterStart on_later_start) override {
    return running_copy_.hand_over(key, std::move(on_later_start));
  }
  int run() override;
  void quit(int exit_code) override;
  UiTaskQueue& ui_queue() override { return ui_queue_; }
  Result<void, std::string> open_external(const std::string& address,
                                          const std::optional<std::string>& program) override;

 private:
  static LRESULT CALLBACK task_window_procedure(HWND window, UINT message, WPARAM wparam,
                                                LPARAM lparam);

  UiTaskQueue ui_queue_;
  // A message-only window whose posted message runs the UI queue. Unlike a
  // thread message it is not lost while a modal loop (moving, sizing) runs.
  HWND task_window_ = nullptr;
  RunningCopyWindow running_copy_;
  bool ole_ready_ = false;
  int exit_code_ = 0;
  bool quitting_ = false;
};

// Runs the message loop on the UI thread until `done` answers true, so that
// an asynchronous completion can arrive while windows stay responsive.
// False when the program was told to end meanwhile (the end request is kept
// for the outer loop).
bool wait_until(const std::function<bool()>& done);

}  // namespace qelvo::shell::win32
