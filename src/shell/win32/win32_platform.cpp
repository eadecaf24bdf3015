/*
 * Prepares the main thread for windows, runs its message loop and opens addresses through the
 * Windows shell. create_event_loop has to come first: it sets up DPI awareness, OLE and a hidden
 * task window. Work posted to the UI queue wakes that window by a message, and its procedure runs
 * the queue from whichever loop is dispatching, run or a nested wait_until. quit ends the loop
 * with WM_QUIT, which wait_until posts again so that run sees it too. Text is UTF-8 towards the
 * callers and UTF-16 towards the system.
 */
#include "shell/win32/win32_platform.h"

#include <objbase.h>
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

#include "shell/path_text.h"
#include "shell/win32/dpi.h"
#include "shell/win32/shell_argument.h"
#include "shell/win32/system_functions.h"
#include "shell/win32/win32_window.h"

namespace qelvo::shell {

std::unique_ptr<Platform> make_platform(int, char**) {
  // The C runtime's argv is in the ANSI code page; the command line is read
  // again as UTF-16 instead.
  return std::make_unique<win32::Win32Platform>();
}

namespace win32 {

namespace {

// Static initialisers run on the thread that starts the process.
const DWORD kMainThreadId = GetCurrentThreadId();

constexpr UINT kRunTasksMessage = WM_APP + 1;
constexpr const wchar_t* kTaskWindowClass = L"QelvoChat Task Window";

}  // namespace

// PostMessageW does not wait, so the tasks run later on the thread that owns the task window. A
// wake before that window exists is dropped here; create_event_loop posts one to make up for it.
Win32Platform::Win32Platform()
    : ui_queue_([this] {
        if (task_window_) PostMessageW(task_window_, kRunTasksMessage, 0, 0);
      }) {}

Win32Platform::~Win32Platform() {
  if (task_window_) {
    // Cleared first, so that a message handled during DestroyWindow finds no queue.
    SetWindowLongPtrW(task_window_, GWLP_USERDATA, 0);
    DestroyWindow(task_window_);
  }
  if (ole_ready_) OleUninitialize();
}

Result<void, std::string> Win32Platform::create_event_loop() {
  // Windows, their messages and the OLE apartment belong to the thread that creates them, and quit
  // sends its request to this very thread. A loop elsewhere would not receive it.
  if (GetCurrentThreadId() != kMainThreadId) {
    return fail(std::string("the event loop must be created on the main thread"));
  }
  // Has to precede the first window, because awareness cannot be changed reliably afterwards.
  make_process_dpi_aware();

  // Drag and drop needs OLE in a single-threaded apartment on this thread.
  const HRESULT ole = OleInitialize(nullptr);
  if (FAILED(ole)) {
    return fail("failed to initialize OLE: " + system_error_text(static_cast<DWORD>(ole)));
  }
  // Set for S_FALSE too, OLE being ready already, since that success also needs its
  // OleUninitialize. If a later step fails, the destructor still balances the call.
  ole_ready_ = true;

  WNDCLASSEXW task_class{};
  task_class.cbSize = sizeof(task_class);
  task_class.lpfnWndProc = task_window_procedure;
  task_class.hInstance = GetModuleHandleW(nullptr);
  task_class.lpszClassName = kTaskWindowClass;
  // The result is not needed: a class registered earlier serves as well, and a missing one makes
  // CreateWindowExW fail below.
  RegisterClassExW(&task_class);
  task_window_ = CreateWindowExW(0, kTaskWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
  if (!task_window_) {
    return fail("failed to create the event loop: " + system_error_text(GetLastError()));
  }
  SetWindowLongPtrW(task_window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&ui_queue_));
  // Work posted before the loop existed still gets its wake.
  PostMessageW(task_window_, kRunTasksMessage, 0, 0);
  return {};
}

LRESULT CALLBACK Win32Platform::task_window_procedure(HWND window, UINT message, WPARAM wparam,
                                                      LPARAM lparam) {
  if (message == kRunTasksMessage) {
    if (auto* queue = reinterpret_cast<UiTaskQueue*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
      queue->run_pending();
    }
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// The first entry is the program's own name as typed at the start. If the line cannot be split the
// list is empty, so callers cannot count on that entry.
std::vector<std::string> Win32Platform::command_line() const {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** list = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!list) return arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(to_utf8(list[i]));
  // The pointers and the strings share one block, so a single call frees both, after the copies
  // are made.
  LocalFree(list);
  return arguments;
}

// Affects web view environments created after this call, so it has to run before the first one.
void Win32Platform::use_fixed_runtime(const std::string& relative_path) {
  // The loader takes the runtime from this variable before it looks for an
  // installed one. Without the executable's folder there is nothing to join.
  const std::wstring executable = executable_folder();
  if (executable.empty()) return;
  const std::wstring folder = to_wide(joined_path(to_utf8(executable), relative_path));
  SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", folder.c_str());
}

std::optional<std::string> Win32Platform::user_data_root() const {
  wchar_t* folder = nullptr;
  const HRESULT found = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder);
  std::optional<std::string> root;
  if (SUCCEEDED(found) && folder && *folder) root = to_utf8(folder);
  // Needed on failure as well; a null pointer is accepted. The text has been copied into root by
  // now.
  CoTaskMemFree(folder);
  return root;
}

Result<std::unique_ptr<NativeWindow>, ShellError> Win32Platform::create_window(
    const WindowSpec& plan) {
  auto created = Win32NativeWindow::create(plan, ui_queue_);
  if (!created) return created;
  auto* window = static_cast<Win32NativeWindow*>(created.value().get());
  // On failure the window made above is still owned by created and is destroyed on return.
  if (auto started = window->start_web_view(plan); !started) return fail(started.error());
  return created;
}

int Win32Platform::run() {
  // A quit that came before the loop ends it here without handling a message.
  if (quitting_) return exit_code_;
  MSG message;
  for (;;) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) break;
    if (got == -1) return exit_code_;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

// Code and flag are stored before the request is posted. PostQuitMessage reaches the calling
// thread's queue alone, so from another thread WM_QUIT is posted to the main thread by id, with
// the code in wParam, where run reads it.
void Win32Platform::quit(int exit_code) {
  exit_code_ = exit_code;
  quitting_ = true;
  if (GetCurrentThreadId() == kMainThreadId) {
    PostQuitMessage(exit_code);
  } else {
    PostThreadMessageW(kMainThreadId, WM_QUIT, static_cast<WPARAM>(exit_code), 0);
  }
}

bool wait_until(const std::function<bool()>& done) {
  MSG message;
  // Tested before the first wait, so a condition already met takes no message. After that it is
  // tested once per dispatched message: whatever makes it true has to arrive through the queue, or
  // GetMessageW keeps blocking.
  while (!done()) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == -1) return false;
    if (got == 0) {
      // Put the end request back for the loop that owns it.
      PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}

// With a program, that is the file to open and the address its parameter; without one, the address
// itself is the file and Windows picks the handler.
Result<void, std::string> Win32Platform::open_external(const std::string& address,
                                                       const std::optional<std::string>& program) {
  // One argument, quoted, never parsed by a command interpreter.
  const std::wstring quoted = quoted_address(to_wide(address));
  // The calls below take C strings and would stop at the first NUL, opening a shortened address.
  if (quoted.find(L'\0') != std::wstring::npos) {
    return fail(std::string("path contains NUL byte(s)"));
  }
  // The shell's handlers may use COM; this may be any thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  std::wstring file;
  const wchar_t* parameters = nullptr;
  if (program) {
    file = to_wide(*program);
    parameters = quoted.c_str();
  } else {
    file = quoted;
  }
  // Reset so that a nonzero value afterwards stems from the call below and not from earlier work.
  SetLastError(ERROR_SUCCESS);
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", file.c_str(), parameters, nullptr, SW_SHOW));
  const DWORD error = GetLastError();
  // A thread already in another COM mode makes CoInitializeEx fail; COM is usable there, but this
  // function has nothing to undo. The error was read before this, as the call may overwrite it.
  if (SUCCEEDED(com)) CoUninitialize();
  // ShellExecuteW reports success by a value above 32. A smaller one serves as the code when no
  // last error is set: 2 ends the text with "(os error 2)".
  if (result > 32) return {};
  const DWORD code = error != ERROR_SUCCESS ? error : static_cast<DWORD>(result);
  return fail(system_error_text(code) + " (os error " + std::to_string(code) + ")");
}

}  // namespace win32
}  // namespace qelvo::shell
