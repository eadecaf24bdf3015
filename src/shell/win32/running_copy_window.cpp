#include "shell/win32/running_copy_window.h"

#include <memory>
#include <vector>

#include "shell/win32/system_functions.h"

namespace qelvo::shell::win32 {

namespace {

// Long enough for a copy still making its first window; short enough that a
// window that never answers only delays this start.
constexpr UINT kAnswerLimitMs = 5000;

// What a running copy answers when it has taken the request. Anything else,
// including another program's window of the same class, leaves this start
// running on its own.
constexpr LRESULT kTaken = 0x51656C76;

// Class names end at 256 characters and object names are best kept within
// MAX_PATH; the hash keeps the names apart however much of the identifier
// is left.
constexpr size_t kIdentifierRoom = 200;

// The user a process runs as, as bytes of its SID; empty when it cannot be
// read.
std::vector<BYTE> user_of_process(HANDLE process) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  std::vector<BYTE> sid;
  if (size && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
    PSID user = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    if (IsValidSid(user)) {
      const auto* bytes = static_cast<const BYTE*>(user);
      sid.assign(bytes, bytes + GetLengthSid(user));
    }
  }
  CloseHandle(token);
  return sid;
}

// Another user's window in this session (a second sign-in, "run as") gets
// nothing from us and cannot end us.
bool runs_as_this_user(DWORD process_id) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id);
  if (!process) return false;
  const auto theirs = user_of_process(process);
  CloseHandle(process);
  return !theirs.empty() && theirs == user_of_process(GetCurrentProcess());
}

}  // namespace

RunningCopyNames RunningCopyNames::of(const RunningCopyKey& key) {
  const std::wstring identifier = to_wide(key.identifier.substr(0, kIdentifierRoom));
  const std::wstring profile = identifier + L"-" + to_wide(key.folder_hash);
  // "Local\": the session's own namespace, which a program in another
  // session cannot create names in.
  return {L"Local\\" + profile, profile + L" running copy", identifier + L" bring to front"};
}

RunningCopyWindow::~RunningCopyWindow() {
  if (window_) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  if (mutex_) CloseHandle(mutex_);
}

Platform::RunningCopy RunningCopyWindow::hand_over(const RunningCopyKey& key,
                                                   Platform::LaterStart on_later_start) {
  using enum Platform::RunningCopy;
  names_ = RunningCopyNames::of(key);
  message_ = RegisterWindowMessageW(names_.message.c_str());
  if (!message_) return kNoneFound;

  // The window comes first: whoever finds the mutex can then find it.
  on_later_start_ = std::move(on_later_start);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = window_procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = names_.window_class.c_str();
  RegisterClassExW(&window_class);
  // A hidden top-level window rather than a message-only one: under Wine a
  // later start did not always find the other process's message-only
  // windows. A tool window that is never shown stays out of the taskbar and
  // the window switcher.
  window_ = CreateWindowExW(WS_EX_TOOLWINDOW, names_.window_class.c_str(), L"", WS_POPUP, 0, 0, 0,
                            0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (window_) SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

  // The handle stays open whatever is found: should this start end up on its
  // own, later starts still find the mutex, and so its window, once the
  // others have gone.
  mutex_ = CreateMutexW(nullptr, FALSE, names_.mutex.c_str());
  const DWORD created = GetLastError();
  // No handle: an object of that name that we may not open (another user's,
  // another kind): not a copy of ours.
  if (!mutex_ || created != ERROR_ALREADY_EXISTS) return kNoneFound;

  // One limit for all the windows asked, however many a squatter made.
  const ULONGLONG deadline = GetTickCount64() + kAnswerLimitMs;
  for (HWND found = nullptr;;) {
    found = FindWindowExW(nullptr, found, names_.window_class.c_str(), nullptr);
    const ULONGLONG now = GetTickCount64();
    if (!found || now >= deadline) return kNoneFound;
    if (found != window_ && ask(found, static_cast<UINT>(deadline - now))) return kHandedOver;
  }
}

bool RunningCopyWindow::ask(HWND running_copy, UINT limit_ms) const {
  DWORD process_id = 0;
  GetWindowThreadProcessId(running_copy, &process_id);
  if (!process_id || process_id == GetCurrentProcessId() || !runs_as_this_user(process_id)) {
    return false;
  }
  // The user started this copy, so this process may give the foreground
  // away; without that the running copy could only flash its button.
  AllowSetForegroundWindow(process_id);
  // Not SMTO_BLOCK: raising its window may make the running copy send to
  // this thread, which must keep answering while it waits.
  DWORD_PTR answer = 0;
  const LRESULT sent = SendMessageTimeoutW(running_copy, message_, 0, 0,
                                           SMTO_ABORTIFHUNG | SMTO_NORMAL, limit_ms, &answer);
  return sent != 0 && static_cast<LRESULT>(answer) == kTaken;
}

LRESULT CALLBACK RunningCopyWindow::window_procedure(HWND window, UINT message, WPARAM wparam,
                                                     LPARAM lparam) {
  auto* self = reinterpret_cast<RunningCopyWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self && message == self->message_) {
    return self->on_later_start_ && self->on_later_start_({}) ? kTaken : 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace qelvo::shell::win32
