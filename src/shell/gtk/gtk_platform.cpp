#include "shell/gtk/gtk_platform.h"

#include <gtk/gtk.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "shell/gtk/gtk_window.h"
#include "shell/gtk/web_process_sandbox.h"
#include "support/random/random.h"
#include "support/unicode/unicode.h"

namespace qelvo::shell {

std::unique_ptr<Platform> make_platform(int argc, char** argv) {
  return std::make_unique<gtk::GtkPlatform>(argc, argv);
}

namespace gtk {

namespace {

gboolean run_posted_tasks(gpointer queue) {
  static_cast<UiTaskQueue*>(queue)->run_pending();
  return G_SOURCE_REMOVE;
}

bool on_main_thread() {
  return syscall(SYS_gettid) == getpid();
}

// 128 random bits as hex.
std::string make_secret() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string secret;
  for (int i = 0; i < 4; ++i) {
    const uint32_t bits = random_u32();
    for (int shift = 28; shift >= 0; shift -= 4) secret += kHex[(bits >> shift) & 0xF];
  }
  return secret;
}

}  // namespace

GtkPlatform::GtkPlatform(int argc, char** argv)
    : ui_queue_([this] {
        // Default priority keeps posted tasks in line with the events that
        // were queued before them.
        g_idle_add_full(G_PRIORITY_DEFAULT, run_posted_tasks, &ui_queue_, nullptr);
      }),
      ipc_secret_(make_secret()),
      start_tokens_(StartTokens::from_environment()) {
  // Arguments are bytes on Linux; keep them as text without ever refusing.
  for (int i = 0; i < argc; ++i) {
    arguments_.push_back(unicode::utf32_to_utf8(unicode::utf8_to_utf32(argv[i])));
  }
}

Result<void, std::string> GtkPlatform::create_event_loop() {
  if (!on_main_thread()) {
    return fail(std::string("the event loop must be created on the main thread"));
  }
  // GTK must not see our arguments: the program has no options, and GTK's
  // own (--display, --gtk-debug) would change what it does.
  // Before GTK starts: its program class, and so every window's WM_CLASS and
  // Wayland application id, comes from this name, which the desktop entry
  // carries too.
  g_set_prgname(QELVO_APPLICATION_ID);
  // Answered while GTK starts; the first web view waits for the answer.
  start_sandbox_question();
  if (!gtk_init_check(nullptr, nullptr)) {
    return fail(std::string("failed to initialize GTK: no display available"));
  }
  return {};
}

std::optional<std::string> GtkPlatform::user_data_root() const {
  const char* dir = g_get_user_data_dir();
  if (!dir || !*dir) return std::nullopt;
  return std::string(dir);
}

Result<std::unique_ptr<NativeWindow>, ShellError> GtkPlatform::create_window(
    const WindowSpec& plan) {
  return GtkNativeWindow::create(plan, ui_queue_, ipc_secret_);
}

Platform::RunningCopy GtkPlatform::hand_over_to_running_copy(const RunningCopyKey& key,
                                                             LaterStart on_later_start) {
  return running_copy_.hand_over(key, start_tokens_, std::move(on_later_start));
}

int GtkPlatform::run() {
  if (!quitting_) gtk_main();
  return exit_code_;
}

void GtkPlatform::quit(int exit_code) {
  exit_code_ = exit_code;
  quitting_ = true;
  if (gtk_main_level() > 0) gtk_main_quit();
}

}  // namespace gtk
}  // namespace qelvo::shell
