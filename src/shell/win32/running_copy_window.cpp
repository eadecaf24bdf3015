#include "shell/win32/running_copy_window.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/win32/system_functions.h"

namespace qelvo::shell::win32 {

namespace {

// Long enough for a copy still making its first window; short enough that a
// window that never answers only delays this start.
constexpr UINT kAnswerLimitMs = 5000;

// Class names end at 256 characters and object names are best kept within
// MAX_PATH; the hash keeps the names apart however much of the identifier
// is left.
constexpr size_t kIdentifierRoom = 200;

// What decides whether a process is a copy of ours: the user it runs as
// (the bytes of its SID), its integrity level and its executable.
struct ProcessFacts {
  std::vector<BYTE> user;
  DWORD integrity = 0;
  std::wstring image;
};

// One fact of a token, in a buffer of the size the system asks for.
std::vector<BYTE> token_information(HANDLE token, TOKEN_INFORMATION_CLASS kind) {
  DWORD size = 0;
  GetTokenInformation(token, kind, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  if (!size || !GetTokenInformation(token, kind, buffer.data(), size, &size)) return {};
  return buffer;
}

// Nothing when any of them cannot be read: such a process is not trusted.
std::optional<ProcessFacts> facts_of(HANDLE process) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return std::nullopt;
  const auto user = token_information(token, TokenUser);
  const auto label = token_information(token, TokenIntegrityLevel);
  CloseHandle(token);
  if (user.empty() || label.empty()) return std::nullopt;

  ProcessFacts facts;
  PSID user_sid = reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid;
  if (!IsValidSid(user_sid)) return std::nullopt;
  const auto* bytes = static_cast<const BYTE*>(user_sid);
  facts.user.assign(bytes, bytes + GetLengthSid(user_sid));
  // The level is the last sub-authority of the label's SID.
  PSID level = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(label.data())->Label.Sid;
  if (!IsValidSid(level) || *GetSidSubAuthorityCount(level) == 0) return std::nullopt;
  facts.integrity = *GetSidSubAuthority(level, *GetSidSubAuthorityCount(level) - 1);

  std::wstring image(32768, L'\0');
  DWORD length = static_cast<DWORD>(image.size());
  if (!QueryFullProcessImageNameW(process, 0, image.data(), &length)) return std::nullopt;
  image.resize(length);
  facts.image = std::move(image);
  return facts;
}

// Only a copy of this program, run by this user, is handed the start: it
// gets the foreground, and its word ends this start. Another user's window
// in this session (a second sign-in, "run as") is not one; nor is a process
// of this user at a lower integrity level (a sandboxed reader that was
// taken over) or another program, which could hold the names and answer
// "taken" so that every start ended showing nothing.
bool is_copy_of_ours(DWORD process_id) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id);
  if (!process) return false;
  const auto theirs = facts_of(process);
  CloseHandle(process);
  const auto ours = facts_of(GetCurrentProcess());
  // File names on Windows are compared without regard to case.
  return theirs && ours && theirs->user == ours->user && theirs->integrity >= ours->integrity &&
         CompareStringOrdinal(theirs->image.c_str(), static_cast<int>(theirs->image.size()),
                              ours->image.c_str(), static_cast<int>(ours->image.size()),
                              TRUE) == CSTR_EQUAL;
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
  if (!process_id || process_id == GetCurrentProcessId() || !is_copy_of_ours(process_id)) {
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
