// One running copy per profile on Linux: the first copy owns a name on the
// session bus derived from the profile and answers the freedesktop
// Application interface's Activate there; a later start calls it and ends.
#pragma once

#include <gio/gio.h>

#include <string>

#include "shell/window_layer.h"

namespace qelvo::shell::gtk {

// What the desktop handed this start to prove that a user started it, read
// before GTK takes the variables out of the environment.
struct StartTokens {
  std::string desktop_startup_id;  // X11 startup notification
  std::string activation_token;    // Wayland activation
  static StartTokens from_environment();
};

class RunningCopyBus {
 public:
  RunningCopyBus() = default;
  ~RunningCopyBus();
  RunningCopyBus(const RunningCopyBus&) = delete;
  RunningCopyBus& operator=(const RunningCopyBus&) = delete;

  Platform::RunningCopy hand_over(const RunningCopyKey& key, const StartTokens& tokens,
                                  Platform::LaterStart on_later_start);

  // The bus name and object path a profile's copy answers at (empty when the
  // identifier cannot make a bus name).
  static std::string bus_name(const RunningCopyKey& key);
  static std::string object_path(const std::string& bus_name);

 private:
  static void on_method_call(GDBusConnection*, const char* sender, const char* path,
                             const char* interface, const char* method, GVariant* parameters,
                             GDBusMethodInvocation* invocation, gpointer self);

  GDBusConnection* bus_ = nullptr;
  unsigned registration_ = 0;
  Platform::LaterStart on_later_start_;
};

}  // namespace qelvo::shell::gtk
