// QelvoChat.exe started as a user would start it, from a test process under
// Wine, and its windows found with the system's window functions.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

namespace qelvo::win32_test {

inline constexpr const char* kReportSentence = "error while running the QelvoChat application: ";

struct FoundWindow {
  DWORD process_id;
  HWND window;
};

inline BOOL CALLBACK find_process_window(HWND window, LPARAM data) {
  auto* found = reinterpret_cast<FoundWindow*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != found->process_id || !IsWindowVisible(window) || GetParent(window)) return TRUE;
  found->window = window;
  return FALSE;
}

// QelvoChat.exe as a child process, its standard error read through a pipe.
class Program {
 public:
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  explicit Program(const std::wstring& arguments, const std::string& path = QELVO_PROGRAM_PATH) {
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end_, &write_end, &inherit, 0)) return;
    SetHandleInformation(read_end_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdError = write_end;
    startup.hStdOutput = write_end;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    std::wstring command = L"\"" + std::wstring(path.begin(), path.end()) + L"\" " + arguments;
    started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                              &startup, &process_);
    CloseHandle(write_end);
    if (started_) reader_ = std::thread([this] { read_output(); });
  }

  ~Program() {
    if (started_) {
      if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.hProcess, 1);
      }
      WaitForSingleObject(process_.hProcess, 10000);
      if (reader_.joinable()) reader_.join();
      CloseHandle(process_.hThread);
      CloseHandle(process_.hProcess);
    }
    if (read_end_) CloseHandle(read_end_);
  }

  bool started() const { return started_; }

  HWND wait_for_window(std::chrono::milliseconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      FoundWindow found{process_.dwProcessId, nullptr};
      EnumWindows(find_process_window, reinterpret_cast<LPARAM>(&found));
      if (found.window) return found.window;
      if (WaitForSingleObject(process_.hProcess, 100) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
  }

  // The exit status, or -1 when the process is still running at the limit.
  long wait_for_exit(std::chrono::milliseconds limit) {
    if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(limit.count())) !=
        WAIT_OBJECT_0) {
      return -1;
    }
    DWORD status = 0;
    GetExitCodeProcess(process_.hProcess, &status);
    // The reader stops once the process has ended and its output is in.
    if (reader_.joinable()) reader_.join();
    return static_cast<long>(status);
  }

  // Complete once wait_for_exit has returned a status.
  const std::string& error_output() const { return error_output_; }

 private:
  // Reads what the program writes until it has ended and everything it wrote
  // is in. Not until the pipe closes: a process that the program's start
  // brought up (Wine starts some of its own on demand) may inherit the write
  // end and keep it open long after the program is gone.
  void read_output() {
    char buffer[512];
    for (;;) {
      DWORD available = 0;
      if (!PeekNamedPipe(read_end_, nullptr, 0, nullptr, &available, nullptr)) return;
      if (available > 0) {
        DWORD got = 0;
        if (!ReadFile(read_end_, buffer, sizeof(buffer), &got, nullptr) || got == 0) return;
        error_output_.append(buffer, got);
        continue;
      }
      if (WaitForSingleObject(process_.hProcess, 20) != WAIT_OBJECT_0) continue;
      // Ended: take what is still in the pipe, then stop.
      if (!PeekNamedPipe(read_end_, nullptr, 0, nullptr, &available, nullptr) || available == 0) {
        return;
      }
    }
  }

  PROCESS_INFORMATION process_{};
  HANDLE read_end_ = nullptr;
  bool started_ = false;
  std::thread reader_;
  std::string error_output_;
};

}  // namespace qelvo::win32_test
