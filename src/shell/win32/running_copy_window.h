// One running copy per profile on Windows. The first copy makes a hidden
// window whose class names the profile, then a named mutex in the
// session's own namespace; a later start finds the mutex, sends the window a
// registered message and ends once a copy of ours (this program, run by the
// same user at no lower integrity) has answered.
#pragma once

#include <windows.h>

#include <string>

#include "shell/window_layer.h"

namespace qelvo::shell::win32 {

struct RunningCopyNames {
  std::wstring mutex;         // "Local\<identifier>-<hash>"
  std::wstring window_class;  // "<identifier>-<hash> running copy"
  std::wstring message;       // "<identifier> bring to front"
  static RunningCopyNames of(const RunningCopyKey& key);
};

class RunningCopyWindow {
 public:
  RunningCopyWindow() = default;
  ~RunningCopyWindow();
  RunningCopyWindow(const RunningCopyWindow&) = delete;
  RunningCopyWindow& operator=(const RunningCopyWindow&) = delete;

  Platform::RunningCopy hand_over(const RunningCopyKey& key, Platform::LaterStart on_later_start);

  // What a running copy answers when it has taken the request. Anything
  // else, including another program's window of the same class, leaves this
  // start running on its own.
  static constexpr LRESULT kTaken = 0x51656C76;

 private:
  static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  bool ask(HWND running_copy, UINT limit_ms) const;

  RunningCopyNames names_;
  UINT message_ = 0;
  HWND window_ = nullptr;
  HANDLE mutex_ = nullptr;
  Platform::LaterStart on_later_start_;
};

}  // namespace qelvo::shell::win32
