#include "shell/shell.h"

#include <algorithm>
#include <cstdlib>

#include "shell/address.h"
#include "shell/data_folder.h"
#include "shell/label.h"
#include "shell/running_copy.h"
#include "shell/startup_marks.h"

namespace qelvo::shell {

Shell::Shell(ShellBuilder builder, ShellSettings settings, std::unique_ptr<Platform> platform)
    : builder_(std::move(builder)),
      settings_(std::move(settings)),
      platform_(std::move(platform)),
      tasks_(std::make_unique<TaskPool>()) {}

Shell::~Shell() {
  // Windows go before the platform that made them.
  std::lock_guard lock(windows_mutex_);
  windows_.clear();
}

Result<Shell::Started, std::string> Shell::start() {
  const std::vector<WindowEntry>& pending = settings_.windows;

  if (auto loop = platform_->create_event_loop(); !loop) return fail(loop.take_error());
  startup_mark("toolkit up");
  ui_thread_ = std::this_thread::get_id();

  // Captured and kept; the program has no command-line options.
  arguments_ = platform_->command_line();

  // A later start on the same profile only brings the running copy's window
  // to the front: two copies would fight over one web view profile.
  const auto key = running_copy_key(
      settings_.identifier, data_folder_for(platform_->user_data_root(), settings_.identifier));
  const auto found = platform_->hand_over_to_running_copy(
      key,
      [this](const std::string& activation_token) { return bring_to_front(activation_token); });
  if (found == Platform::RunningCopy::kHandedOver) return Started::kHandedOver;
  startup_mark("running copy looked up");

  if (const auto* patterns = std::get_if<FileScopePatterns>(&settings_.file_scope)) {
    file_scope_ = std::make_unique<FileScope>(patterns->allow);
  } else {
    const auto& rules = std::get<FileScopeRules>(settings_.file_scope);
    file_scope_ =
        std::make_unique<FileScope>(rules.allow, rules.deny, rules.require_literal_leading_dot);
  }

  if (settings_.fixed_runtime) platform_->use_fixed_runtime(settings_.fixed_runtime->path);

  std::vector<std::string> labels;
  labels.reserve(pending.size());
  for (const auto& entry : pending) labels.push_back(entry.label);
  for (const auto& entry : pending) {
    if (auto created = create_window(entry, labels); !created) return fail(created.error().text());
  }

  if (auto set_up = builder_.setup(); !set_up) return fail(set_up.take_error());
  return Started::kRunning;
}

bool Shell::bring_to_front(const std::string& activation_token) {
  // The first window made is the program's main one. A later start that
  // arrives while it is still being made finds it in front anyway; one that
  // arrives after the last window has gone must not be swallowed.
  std::shared_ptr<Window> first;
  {
    std::lock_guard lock(windows_mutex_);
    if (ending_) return false;
    if (!windows_.empty()) first = windows_.front();
  }
  if (first && first->native()) first->native()->bring_to_front(activation_token);
  return true;
}

int Shell::run_event_loop() {
  const int code = platform_->run();
  platform_->ui_queue().close();
  return code;
}

Result<void, ShellError> Shell::create_window(const WindowEntry& entry,
                                              const std::vector<std::string>& labels) {
  if (!is_valid_label(entry.label)) {
    return fail(ShellError::from(WindowError{WindowErrorKind::kBadLabel, {}}));
  }
  if (find_window(entry.label)) {
    return fail(ShellError{ShellErrorKind::kDuplicateLabel, entry.label, {}, {}});
  }

  auto address =
      window_address(entry.url, settings_.content_source, settings_.local_content_over_http);
  if (!address) return fail(address.take_error());

  const auto data_folder = data_folder_for(platform_->user_data_root(), settings_.identifier);
  if (data_folder) {
    if (auto made = ensure_folder(*data_folder); !made) return fail(made.take_error());
  }

  auto window = std::make_shared<Window>(*this, entry.label);
  const WindowSpec plan{
      .entry = &entry,
      .address = std::move(address).value(),
      .data_folder = data_folder,
      .icon = settings_.default_window_icon.get(),
      .page_scripts = builder_.page_scripts(*this, *window, labels),
      .local_content_over_http = settings_.local_content_over_http,
      .events = window.get(),
  };

  startup_mark("page scripts built");
  auto native = platform_->create_window(plan);
  if (!native) return fail(native.take_error());
  window->attach(std::move(native).value());
  {
    std::lock_guard lock(windows_mutex_);
    windows_.push_back(window);
  }
  builder_.on_window_created(*this, *window);
  return {};
}

std::shared_ptr<Window> Shell::find_window(std::string_view label) const {
  std::lock_guard lock(windows_mutex_);
  for (const auto& window : windows_) {
    if (window->label() == label) return window;
  }
  return nullptr;
}

std::vector<std::shared_ptr<Window>> Shell::windows() const {
  std::lock_guard lock(windows_mutex_);
  return windows_;
}

void Shell::window_gone(Window& window) {
  std::shared_ptr<Window> leaving;
  bool table_empty = false;
  {
    std::lock_guard lock(windows_mutex_);
    auto found = std::find_if(windows_.begin(), windows_.end(),
                              [&](const auto& entry) { return entry.get() == &window; });
    if (found == windows_.end()) return;
    leaving = std::move(*found);
    windows_.erase(found);
    table_empty = windows_.empty();
    ending_ = table_empty;
  }
  // We are inside the native window's own destroy notification: release it
  // once that has returned.
  std::shared_ptr<NativeWindow> native(leaving->detach());
  post([native, leaving] {});
  if (table_empty) platform_->quit(0);
}

void Shell::page_message(Window& window, std::string text) {
  builder_.on_page_message(*this, window, std::move(text));
}

void Shell::external_navigation(Window& window, std::string address) {
  builder_.on_external_navigation(*this, window, std::move(address));
}

std::string run(ShellBuilder builder, ShellSettings settings, std::unique_ptr<Platform> platform) {
  Shell shell(std::move(builder), std::move(settings), std::move(platform));
  auto started = shell.start();
  if (!started) return started.take_error();
  // The running copy has the request; this one ends as a finished start.
  if (*started == Shell::Started::kHandedOver) std::exit(0);
  const int code = shell.run_event_loop();
  // The loop has ended with the last window: the process ends here, without
  // returning to the entry point.
  std::exit(code);
}

}  // namespace qelvo::shell
